#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QToolButton;

namespace kavlo::ui {

// The side bar: one open group with a title bar and large items, each a
// 64 x 64 picture with its caption under it. An item shows and runs a
// QAction, so a click on it triggers that action. The bar paints its own
// background: a gradient between two colours, over a base colour.
class GroupBar : public QWidget {
    Q_OBJECT
public:
    explicit GroupBar(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setCaptionFont(const QFont& font);
    QFont captionFont() const { return m_captionFont; }

    // Space between the bar's edges and the group, in pixels.
    void setGroupBorder(int pixels);
    int groupBorder() const { return m_border; }
    // Height of the open group, title bar included.
    void setGroupHeight(int pixels);
    int groupHeight() const { return m_groupHeight; }

    void setGradientColors(const QColor& start, const QColor& stop);

    // Adds a large item that shows and triggers action; the action's icon
    // is the picture. The item belongs to the bar.
    QToolButton* addItem(QAction* action);
    const QList<QToolButton*>& items() const { return m_items; }

    // Where the group, its title bar and the items' area lie in the bar.
    QRect groupRect() const;
    QRect captionRect() const;
    QRect itemsRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeItems();
    int captionHeight() const;

    QString m_caption;
    QFont m_captionFont;
    int m_border = 8;
    int m_groupHeight = 208;
    QColor m_gradientStart;
    QColor m_gradientStop;
    QList<QToolButton*> m_items;
};

} // namespace kavlo::ui
