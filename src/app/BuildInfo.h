#pragma once

#include <QString>

namespace kavlo::app {

// The file version of this executable: major, minor, release, build. The
// four numbers are written only when the executable carries a version.
void GetBuildInfo(quint16& V1, quint16& V2, quint16& V3, quint16& V4);
// The version as "V1.V2.V3.V4"; "0.0.0.0" without one.
QString GetBuildInfoAsString();

// Reads "a.b.c.d" (each 0 to 65535) into the four numbers; false, and
// nothing written, for any other text.
bool ParseFileVersion(const QString& text, quint16& V1, quint16& V2, quint16& V3, quint16& V4);
// The version text a build carries, as above.
QString FileVersionText(const QString& text);

} // namespace kavlo::app
