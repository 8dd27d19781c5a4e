/*
 * Turns the program's boxes into counts for the report. notice and error both go to sort, which
 * files each text under the first matching phrase. confirm counts the question and always answers
 * yes.
 */
#include "SoakPrompts.h"

#include <QRegularExpression>

namespace kavlo::soak {

namespace {

// A peso sign followed by digits, commas, dots or a minus sign. It is put into patterns as %1, so
// it becomes capture group 2 after the card's group 1.
const QString kAmount = QStringLiteral("\u20B1([-0-9,.]+)");

QRegularExpressionMatch matched(const QString& pattern, const QString& text)
{
    return QRegularExpression(pattern.arg(kAmount)).match(text);
}

} // namespace

qint64 PesoCents(const QString& shown)
{
    QString digits = shown;
    // Strips the sign and thousands separators: "₱1,050.00" becomes "1050.00", which is 105000
    // cents. Text that will not parse converts to 0.
    digits.remove(QChar(0x20B1)).remove(u',');
    return Cents(digits.toDouble());
}

void SoakPrompts::notice(const QString& text)
{
    sort(text);
}

bool SoakPrompts::confirm(const QString&)
{
    ++counts.questions;
    return true; // RESET answered Yes
}

void SoakPrompts::error(const QString& text)
{
    sort(text);
}

void SoakPrompts::sort(const QString& text)
{
    // The hook sees every box, including unrecognized ones, before it is sorted.
    if (shown)
        shown(text);
    if (text == QStringLiteral("Load Successful.")) {
        ++counts.confirmed;
    } else if (text.startsWith(QStringLiteral("The reader did not confirm the load"))) {
        // While clicking, the box is a reminder of a refused command, not news of a new
        // unconfirmed one.
        ++(clicking ? counts.reminders : counts.unconfirmedLoads);
    } else if (text.startsWith(QStringLiteral("The reader did not confirm the reset"))) {
        ++(clicking ? counts.reminders : counts.unconfirmedResets);
    } else if (text.startsWith(QStringLiteral("The reader did apply the load"))) {
        ++counts.settledApplied;
    } else if (text.startsWith(QStringLiteral("The reader did not apply the load"))) {
        ++counts.settledNotApplied;
    } else if (const auto m = matched(QStringLiteral("^Card (\\S+) shows a balance of .* after the load of %1 on card"), text);
               m.hasMatch()) {
        ++counts.settledMismatch;
        mismatchLoads.push_back({m.captured(1), PesoCents(m.captured(2))});
    } else if (text.contains(QStringLiteral("but the sale is not recorded yet"))) {
        ++counts.keptAside;
    } else if (text.startsWith(QStringLiteral("The sales kept aside are now recorded: "))) {
        // Counts one written sale for each "card " in the text.
        counts.keptWritten += int(text.count(QStringLiteral("card ")));
    } else if (text.startsWith(QStringLiteral("The sale could not be recorded ("))) {
        ++counts.refusedStore;
    } else if (text.startsWith(QStringLiteral("Invalid amount entered."))) {
        ++counts.refusedAmount;
    } else {
        // Unrecognized text is kept word for word for the report.
        ++counts.other;
        others << text;
    }
}

} // namespace kavlo::soak
