#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QPlainTextEdit;

namespace kavlo::store {
class CustomerTable;
}

namespace kavlo::ui {

// Binds the card holder boxes to the holder cursor (dsCustomers): each box
// shows its column of the current holder, puts the cursor into editing when
// the operator types, and hands its text over (writes its column) only when
// the operator changed it: when it loses the focus, and when the window
// hands everything over before the card logic may settle or post the
// cursor. The boxes show only the holder of the card on screen; otherwise
// (no card, the cursor closed, or its row not the card's after a store
// error) they are empty and read-only.
class HolderBinding : public QObject {
    Q_OBJECT

public:
    HolderBinding(store::CustomerTable& table, QObject* parent = nullptr);

    void bind(QPlainTextEdit* box, const QString& column);
    // Shows the cursor's current values when its row is the holder of
    // `shownCard`; keeps the text of changed boxes while an edit is pending.
    // Boxes whose row cannot be read, or is another card's, stay empty: text
    // the operator typed is handed over to its own row first.
    void refresh(const QString& shownCard);
    // Writes the text of every changed box into its column.
    void handOver();
    // Where errors of the cursor go when the operator's typing or a focus
    // change runs into one (the window shows them in its error box).
    void setErrorHandler(std::function<void(const QString&)> handler) { m_onError = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        QPlainTextEdit* edit;
        QString column;
        bool changed = false;
    };
    void typed(Box& box);
    template <typename F>
    void guarded(F&& action);
    void handOver(Box& box);

    store::CustomerTable& m_table;
    std::vector<Box> m_boxes;
    bool m_updating = false;
    std::function<void(const QString&)> m_onError;
};

} // namespace kavlo::ui
