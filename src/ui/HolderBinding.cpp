/*
 * Keeps the holder boxes in step with the holder the store shows. refresh() writes the holder's
 * fields into the boxes, and textChanged marks a box as changed unless refresh() is the one
 * writing. handOver() passes changed text to Holders::edit when a box loses the focus, when it is
 * called directly, and before refresh() empties the boxes.
 */
#include "ui/HolderBinding.h"

#include "store/Holders.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace kavlo::ui {

HolderBinding::HolderBinding(store::Holders& holders, QObject* parent)
    : QObject(parent)
    , m_holders(holders)
{
    m_boxes.reserve(3);
}

void HolderBinding::bind(QPlainTextEdit* edit, store::HolderField field)
{
    m_boxes.push_back(Box{edit, field});
    // The lambda captures an index, not a pointer, because push_back may move the vector's
    // elements.
    const std::size_t index = m_boxes.size() - 1;
    connect(edit, &QPlainTextEdit::textChanged, this, [this, index] {
        // refresh() sets m_updating while it writes, so the program's own text is not taken for
        // the operator's.
        if (!m_updating)
            m_boxes[index].changed = true;
    });
    edit->installEventFilter(this);
    refresh(QString());
}

void HolderBinding::refresh(const QString& shownCard)
{
    const store::Holder* holder = m_holders.shown();
    const bool open = holder && holder->rfid == shownCard;
    if (!open)
        handOver(); // typed text belongs to the holder it was typed for
    m_updating = true;
    for (Box& box : m_boxes) {
        // Without a holder there is nothing to hand text to, so pending changes are dropped.
        if (!holder)
            box.changed = false;
        box.edit->setReadOnly(!open);
        if (box.changed && open)
            continue; // the operator's text stays until it is handed over
        const QString text = open ? holder->field(box.field) : QString();
        // Writing only on a difference keeps the cursor and undo history of a box whose text is
        // already right.
        if (box.edit->toPlainText() != text) {
            box.edit->setPlainText(text);
            box.edit->moveCursor(QTextCursor::End);
        }
    }
    m_updating = false;
}

void HolderBinding::handOver(Box& box)
{
    // With no holder shown, the box stays marked as changed; a later refresh() without a holder
    // clears the mark.
    if (!box.changed || !m_holders.shown())
        return;
    box.changed = false;
    m_holders.edit(box.field, box.edit->toPlainText());
}

void HolderBinding::handOver()
{
    for (Box& box : m_boxes)
        handOver(box);
}

bool HolderBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (Box& box : m_boxes)
            if (box.edit == watched)
                handOver(box);
    }
    // The event is passed on, so the box still handles its own focus loss.
    return QObject::eventFilter(watched, event);
}

} // namespace kavlo::ui
