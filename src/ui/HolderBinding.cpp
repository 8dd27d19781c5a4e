#include "ui/HolderBinding.h"

#include "store/CustomerTable.h"

#include <QEvent>
#include <QPlainTextEdit>

#include <exception>

namespace kavlo::ui {

using store::DataSetState;

HolderBinding::HolderBinding(store::CustomerTable& table, QObject* parent)
    : QObject(parent)
    , m_table(table)
{
    m_boxes.reserve(3);
}

void HolderBinding::bind(QPlainTextEdit* edit, const QString& column)
{
    m_boxes.push_back(Box{edit, column});
    const std::size_t index = m_boxes.size() - 1;
    connect(edit, &QPlainTextEdit::textChanged, this, [this, index] { guarded([&] { typed(m_boxes[index]); }); });
    edit->installEventFilter(this);
    refresh(QString());
}

template <typename F>
void HolderBinding::guarded(F&& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        if (m_onError)
            m_onError(QString::fromUtf8(e.what()));
    }
}

void HolderBinding::typed(Box& box)
{
    if (m_updating)
        return;
    box.changed = true;
    if (m_table.State() == DataSetState::Browse)
        m_table.Edit();
}

void HolderBinding::refresh(const QString& shownCard)
{
    bool open = false;
    try {
        open = m_table.hasCurrentRow()
            && m_table.FindField(QStringLiteral("sRFID")).AsString() == shownCard;
    } catch (const std::exception&) {
        // The cursor cannot read its row: the operation that left it so has
        // reported that already; the boxes just show nothing.
    }
    if (!open)
        guarded([&] { handOver(); }); // typed text belongs to the row it was typed for
    const DataSetState state = m_table.State();
    const bool pending = state == DataSetState::Edit || state == DataSetState::Insert;
    m_updating = true;
    for (Box& box : m_boxes) {
        if (!pending)
            box.changed = false;
        box.edit->setReadOnly(!open);
        if (box.changed && open)
            continue; // the operator's text stays until it is handed over
        const QString text = open ? m_table.FindField(box.column).AsString() : QString();
        if (box.edit->toPlainText() != text) {
            box.edit->setPlainText(text);
            box.edit->moveCursor(QTextCursor::End);
        }
    }
    m_updating = false;
}

void HolderBinding::handOver(Box& box)
{
    if (!box.changed)
        return;
    const DataSetState state = m_table.State();
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        return;
    box.changed = false;
    m_table.FindField(box.column).setAsString(box.edit->toPlainText());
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
                guarded([&] { handOver(box); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavlo::ui
