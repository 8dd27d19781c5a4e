#pragma once

#include "store/Holder.h"

#include <QObject>
#include <QString>

#include <vector>

class QPlainTextEdit;

namespace kavlo::store {
class Holders;
}

namespace kavlo::ui {

// Binds the card holder boxes to the holder shown (dsCustomers): each box
// shows its field of the holder, and hands its text over to the holder as a
// pending change only when the operator changed it: when it loses the
// focus, and when the window hands everything over before the card logic
// may save the holder or show another. The boxes show only the holder of
// the card on screen; otherwise (no card, or no holder after a store error)
// they are empty and read-only.
class HolderBinding : public QObject {
    Q_OBJECT

public:
    explicit HolderBinding(store::Holders& holders, QObject* parent = nullptr);

    void bind(QPlainTextEdit* box, store::HolderField field);
    // Shows the holder when it is the holder of `shownCard`; a box the
    // operator changed keeps its text until it is handed over. Otherwise the
    // boxes are emptied: text the operator typed is handed over to its own
    // holder first.
    void refresh(const QString& shownCard);
    // Hands the text of every changed box over to the holder shown.
    void handOver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        QPlainTextEdit* edit;
        store::HolderField field;
        bool changed = false;
    };
    void handOver(Box& box);

    store::Holders& m_holders;
    std::vector<Box> m_boxes;
    bool m_updating = false;
};

} // namespace kavlo::ui
