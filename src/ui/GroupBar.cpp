/*
 * Paints a side bar that holds one open group and lays out that group's large item buttons.
 * groupRect() is derived from the border, the group height and the bar's width. captionRect() is
 * the top slice of it, and itemsRect() is the rest. placeItems() stacks the buttons inside
 * itemsRect(), and paintEvent() draws from the same three rectangles. Every setter that changes
 * one of these measures, and each resize, reruns placeItems() so that buttons and drawing stay
 * aligned.
 */
#include "ui/GroupBar.h"

#include <QAction>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace kavlo::ui {

namespace {

constexpr int ItemPicture = 64;   // the items' pictures are 64 x 64
constexpr int ItemMargin = 4;     // between the group's frame and its items
constexpr int ItemSpacing = 2;    // between two items
constexpr int ItemTextGap = 6;    // around picture and caption inside an item
constexpr int CaptionPadding = 8;
constexpr qreal CornerRadius = 4.0;

// A rectangle with rounded top corners and square bottom ones.
QPainterPath roundedTop(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Begins at the left point of the corner circle and sweeps clockwise (negative) by 90° to its
    // top, drawing the top-left corner.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    // From the top of the right corner circle, sweeps clockwise to its right point.
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    // Closes along the bottom edge back to the start, so the bottom corners stay square.
    path.closeSubpath();
    return path;
}

} // namespace

GroupBar::GroupBar(QWidget* parent)
    : QWidget(parent)
    , m_captionFont(font())
    , m_gradientStart(palette().color(QPalette::Button))
    , m_gradientStop(palette().color(QPalette::Dark))
{
    // paintEvent() fills with the Window role first, so this makes the button-shadow colour the
    // base under the gradient.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
}

void GroupBar::setCaption(const QString& caption)
{
    m_caption = caption;
    // The caption text does not change any measure, so a repaint is enough; a new font, by
    // contrast, changes captionHeight().
    update();
}

void GroupBar::setCaptionFont(const QFont& font)
{
    m_captionFont = font;
    placeItems();
    update();
}

void GroupBar::setGroupBorder(int pixels)
{
    // Negative values clamp to 0.
    m_border = std::max(0, pixels);
    placeItems();
    update();
}

void GroupBar::setGroupHeight(int pixels)
{
    m_groupHeight = std::max(0, pixels);
    placeItems();
    update();
}

void GroupBar::setGradientColors(const QColor& start, const QColor& stop)
{
    m_gradientStart = start;
    m_gradientStop = stop;
    update();
}

QToolButton* GroupBar::addItem(QAction* action)
{
    auto* item = new QToolButton(this);
    // For an action named "actCardInfo", the item is named "actCardInfoItem".
    item->setObjectName(action->objectName() + QStringLiteral("Item"));
    item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item->setIconSize(QSize(ItemPicture, ItemPicture));
    item->setAutoRaise(true);
    // Clicking an item leaves the keyboard focus where it was.
    item->setFocusPolicy(Qt::NoFocus);
    item->setCursor(Qt::PointingHandCursor);
    item->setDefaultAction(action); // picture, caption and click all come from the action
    m_items.append(item);
    placeItems();
    return item;
}

int GroupBar::captionHeight() const
{
    // Example: a font 13 px high gives a 21 px title bar.
    return QFontMetrics(m_captionFont).height() + CaptionPadding;
}

QRect GroupBar::groupRect() const
{
    // Example: a bar 145 px wide with a border of 8 gives QRect(8, 8, 129, 208); a bar narrower
    // than twice the border gives a width of 0.
    return QRect(m_border, m_border, std::max(0, width() - 2 * m_border), m_groupHeight);
}

QRect GroupBar::captionRect() const
{
    QRect r = groupRect();
    // The title bar is never taller than the group; a group height of 0 gives a title bar of 0.
    r.setHeight(std::min(captionHeight(), r.height()));
    return r;
}

QRect GroupBar::itemsRect() const
{
    QRect r = groupRect();
    // QRect::bottom() is top + height − 1, so the + 1 starts the items on the first row below the
    // title; a title from 8 to 28 puts the items at 29.
    r.setTop(captionRect().bottom() + 1);
    return r;
}

QSize GroupBar::sizeHint() const
{
    // With the defaults this is 145 x 224 (8 + 208 + 8).
    return QSize(145, 2 * m_border + m_groupHeight);
}

void GroupBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The items take the area's full width, so a change of width must re-place them.
    placeItems();
}

void GroupBar::placeItems()
{
    // Items one under the other, as high as a picture with a line of text.
    const QRect area = itemsRect().adjusted(ItemMargin, ItemMargin, -ItemMargin, -ItemMargin);
    int top = area.top();
    for (QToolButton* item : std::as_const(m_items)) {
        const int height = ItemPicture + item->fontMetrics().height() + ItemTextGap;
        item->setGeometry(area.left(), top, area.width(), height);
        top += height + ItemSpacing;
    }
}

void GroupBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QLinearGradient background(rect().topLeft(), rect().bottomLeft());
    background.setColorAt(0, m_gradientStart);
    background.setColorAt(1, m_gradientStop);
    p.fillRect(rect(), background);

    const QRect group = groupRect();
    // A group of zero width or height draws nothing but the background.
    if (group.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = palette().color(QPalette::Dark).darker(115);

    // The items' area: the window colour, a thin frame.
    const QRectF body = QRectF(itemsRect()).adjusted(0.5, 0, -0.5, -0.5);
    p.setPen(edge);
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(body);

    // The title bar: light gradient, rounded top corners, caption at the
    // left and an open-group chevron at the right.
    const QRectF title = QRectF(captionRect()).adjusted(0.5, 0.5, -0.5, 0);
    QLinearGradient shade(title.topLeft(), title.bottomLeft());
    shade.setColorAt(0, palette().color(QPalette::Base));
    shade.setColorAt(1, palette().color(QPalette::Button));
    p.setBrush(shade);
    p.drawPath(roundedTop(title, CornerRadius));

    p.setFont(m_captionFont);
    p.setPen(palette().color(QPalette::WindowText));
    // The extra 16 px on the right keep the caption clear of the chevron.
    const QRect text = captionRect().adjusted(CaptionPadding, 0, -CaptionPadding - 16, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);

    // The chevron's centre sits 13 px (padding 8 + 5) left of the title's right edge.
    const QPointF centre(title.right() - CaptionPadding - 5, title.center().y());
    p.setPen(QPen(palette().color(QPalette::WindowText), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Two stacked "^" shapes: dy −2.5 and 1.5 put their tips 4 and 0 px above the centre, and each
    // arm runs 3.5 px down to the side.
    for (qreal dy : {-2.5, 1.5}) {
        const QPointF tip = centre + QPointF(0, dy - 1.5);
        p.drawPolyline(QList<QPointF>{tip + QPointF(-3.5, 3.5), tip, tip + QPointF(3.5, 3.5)});
    }
}

} // namespace kavlo::ui
