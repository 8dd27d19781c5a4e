#pragma once

namespace kavlo::ui {

// One picture as drawn at build time (kavlo-render-pictures): its size in
// device-independent pixels, the pixel ratio it was drawn for, and its
// premultiplied ARGB32 pixels, compressed with qCompress.
struct RenderedPicture {
    const char* name;
    int width;
    int height;
    int ratio;
    const unsigned char* data;
    int dataSize;
};

extern const RenderedPicture RenderedPictures[];
extern const int RenderedPictureCount;

} // namespace kavlo::ui
