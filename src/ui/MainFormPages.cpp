// MainForm, continued: the controls of the two pages.

#include "ui/MainForm.h"

#include "ui/CentredChild.h"
#include "ui/DateField.h"
#include "ui/EnterKeyFilter.h"
#include "ui/Fonts.h"
#include "ui/FormHelpers.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kavlo::ui {

using namespace form;

namespace {

constexpr QRect CardBlock{21, 4, 779, 377}; // RzPanel4
constexpr int ReportPanelHeight = 41;
constexpr int ToolbarHeight = 29;

// The keypad's grid of 65 x 36 buttons.
constexpr int KeyColumns[] = {8, 79, 150};
constexpr int KeyRows[] = {80, 122, 164, 206};
constexpr QSize KeySize{65, 36};

QRect key(int column, int row) { return QRect(QPoint(KeyColumns[column], KeyRows[row]), KeySize); }

// A horizontal line along the top edge of its box.
QFrame* bevel(QWidget* parent, const char* name, int top)
{
    auto* line = place<QFrame>(parent, name, QRect(0, top, 552, 2));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
}

} // namespace

void MainForm::setupCardInfoPage()
{
    // One white block holds the page's controls. It keeps its size and stays
    // in the middle of the page when the window is resized.
    RzPanel4 = place<QFrame>(tsCardInfo, "RzPanel4", CardBlock);
    RzPanel4->setFixedSize(CardBlock.size());
    paint(RzPanel4, Qt::white);
    new CentredChild(RzPanel4);

    setupPortBar();
    setupCardPanel();
    setupKeypad();
}

void MainForm::setupPortBar()
{
    RzPanel5 = flatPanel(RzPanel4, "RzPanel5", QRect(3, 3, 773, 41), false);
    Label8 = label(RzPanel5, "Label8", QStringLiteral("Select port"), QRect(16, 11, 75, 19));

    RzBitBtn1 = flatButton(RzPanel5, "RzBitBtn1", QString(), QRect(110, 6, 39, 29));
    RzBitBtn1->setIcon(QIcon(Picture(RefreshPicture, ButtonPictureSize, qApp->devicePixelRatio())));
    RzBitBtn1->setIconSize(ButtonPictureSize);

    ComComboBox = place<QComboBox>(RzPanel5, "ComComboBox", QRect(148, 7, 145, 27));
    ComComboBox->setEditable(false); // pick-only
    ComComboBox->setCurrentIndex(-1);

    btnConnect = systemButton(RzPanel5, "btnConnect", QStringLiteral("Connect"), QRect(299, 6, 89, 29));
}

void MainForm::setupCardPanel()
{
    RzPanel1 = flatPanel(RzPanel4, "RzPanel1", QRect(3, 47, 546, 327), true);
    label1 = label(RzPanel1, "label1", QStringLiteral("Card Info"), QRect(16, 13, 67, 19));
    Label2 = label(RzPanel1, "Label2", QStringLiteral("Card ID    :"), QRect(236, 13, 81, 19));
    lblID = label(RzPanel1, "lblID", QStringLiteral("lblID"), QRect(320, 13, 129, 19));
    dataLabel(lblID);
    Label3 = label(RzPanel1, "Label3", QStringLiteral("Card Type :"), QRect(233, 37, 84, 19));
    lblType = label(RzPanel1, "lblType", QStringLiteral("lblType"), QRect(320, 38, 129, 19));
    dataLabel(lblType);
    Bevel1 = bevel(RzPanel1, "Bevel1", 67);

    Label5 = label(RzPanel1, "Label5", QStringLiteral("Name"), QRect(45, 93, 41, 19));
    edtName = holderBox(RzPanel1, "edtName", QRect(108, 90, 341, 25), false);
    Label6 = label(RzPanel1, "Label6", QStringLiteral("Phone"), QRect(45, 126, 44, 19));
    edtPhone = holderBox(RzPanel1, "edtPhone", QRect(108, 123, 341, 26), false);
    Label7 = label(RzPanel1, "Label7", QStringLiteral("Address"), QRect(45, 160, 57, 19));
    edtAddress = holderBox(RzPanel1, "edtAddress", QRect(108, 157, 341, 80), true);
    // Name and phone take one line: Enter types nothing there.
    auto* edtNameKeyPress = new EnterKeyFilter(RzPanel1);
    edtName->installEventFilter(edtNameKeyPress);
    edtPhone->installEventFilter(edtNameKeyPress);

    Bevel2 = bevel(RzPanel1, "Bevel2", 261);
    Label4 = label(RzPanel1, "Label4", QStringLiteral("Balance:"), QRect(108, 286, 59, 19));
    lblLoad = label(RzPanel1, "lblLoad", QStringLiteral("lblLoad"), QRect(175, 278, 274, 33));
    lblLoad->setFont(TahomaFont(BalanceFontPixels));
    lblLoad->setAlignment(Qt::AlignCenter);
    dataLabel(lblLoad);
}

void MainForm::setupKeypad()
{
    pnlKeypad = flatPanel(RzPanel4, "pnlKeypad", QRect(552, 47, 224, 327), true);

    edtInput = place<QLineEdit>(pnlKeypad, "edtInput", QRect(9, 13, 207, 48));
    edtInput->setFont(TahomaFont(AmountFontPixels));
    edtInput->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtInput->setText(QStringLiteral("0000"));
    // Only the program writes the amount: no typing, pasting or dropping,
    // and no context menu to paste from. Read-only does not change its look.
    edtInput->setReadOnly(true);
    edtInput->setContextMenuPolicy(Qt::NoContextMenu);
    edtInput->setAcceptDrops(false);

    // Digits 1 to 9 row by row, then the sign, 0 and CA. The digit buttons
    // carry their digit in the "Tag" property; the keyboard finds them by
    // their names RzButton0 .. RzButton9.
    for (int digit = 1; digit <= 9; ++digit) {
        const QByteArray name = "RzButton" + QByteArray::number(digit);
        digitButtons[digit] = flatButton(pnlKeypad, name.constData(), QString::number(digit),
                                         key((digit - 1) % 3, (digit - 1) / 3));
    }
    RzButton10 = flatButton(pnlKeypad, "RzButton10", QStringLiteral("-"), key(0, 3));
    digitButtons[0] = flatButton(pnlKeypad, "RzButton0", QStringLiteral("0"), key(1, 3));
    btnCA = flatButton(pnlKeypad, "btnCA", QStringLiteral("CA"), key(2, 3));
    for (int digit = 0; digit <= 9; ++digit)
        digitButtons[digit]->setProperty("Tag", digit);
    for (QPushButton* other : {RzButton10, btnCA})
        other->setProperty("Tag", 0);

    btnReset = systemButton(pnlKeypad, "btnReset", QStringLiteral("RESET"), QRect(9, 248, 64, 65));
    btnReset->setProperty("Tag", 0);
    btnSave = flatButton(pnlKeypad, "btnSave", QStringLiteral("LOAD"), QRect(79, 248, 136, 65));
    btnSave->setProperty("Tag", 0);
    btnSave->setEnabled(false);
}

void MainForm::setupReportPage()
{
    // Date range bar and tool bar docked at the top, the grid in the rest.
    auto* stack = new QVBoxLayout(tsReport);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    RzPanel6 = flatPanel(tsReport, "RzPanel6", QRect(0, 0, 822, ReportPanelHeight), false);
    RzPanel6->setFixedHeight(ReportPanelHeight);
    stack->addWidget(RzPanel6);
    Label9 = label(RzPanel6, "Label9", QStringLiteral("Date From"), QRect(311, 11, 74, 19));
    edtDateFrom = dateField(RzPanel6, "edtDateFrom", QRect(392, 7, 121, 27));
    Label10 = label(RzPanel6, "Label10", QStringLiteral("To"), QRect(519, 11, 19, 19));
    edtDateTo = dateField(RzPanel6, "edtDateTo", QRect(545, 7, 121, 27));
    RzButton12 = flatButton(RzPanel6, "RzButton12", QStringLiteral("Report"), QRect(672, 7, 75, 28));
    RzButton13 = flatButton(RzPanel6, "RzButton13", QStringLiteral("Print"), QRect(753, 7, 56, 28));

    // An empty tool bar: a grooved line along its top edge only.
    RzToolbar1 = place<QFrame>(tsReport, "RzToolbar1", QRect(0, ReportPanelHeight, 822, ToolbarHeight));
    RzToolbar1->setFixedHeight(ToolbarHeight);
    paint(RzToolbar1, RzToolbar1->palette().color(QPalette::Button));
    auto* groove = new QFrame(RzToolbar1);
    groove->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    groove->setFixedHeight(2);
    auto* toolbarLayout = new QVBoxLayout(RzToolbar1);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->addWidget(groove);
    toolbarLayout->addStretch();
    stack->addWidget(RzToolbar1);

    RzDBGrid1 = place<QTableView>(tsReport, "RzDBGrid1", QRect(0, ReportPanelHeight + ToolbarHeight, 822, 317));
    stack->addWidget(RzDBGrid1, 1);
}

void MainForm::setupTabOrder()
{
    // Each page's controls in the order of their parents' tab orders: on the
    // Card Info page the holder's boxes (Address, Name, Phone), the keypad,
    // the port bar; on the Report page the grid, then the date range bar.
    chainTabOrder({edtAddress, edtName, edtPhone,
                   edtInput, digitButtons[1], digitButtons[2], digitButtons[3], digitButtons[4], digitButtons[5],
                   digitButtons[6], digitButtons[7], digitButtons[8], digitButtons[9], RzButton10, digitButtons[0],
                   btnCA, btnSave, btnReset,
                   ComComboBox, btnConnect, RzBitBtn1,
                   RzDBGrid1, edtDateTo, RzButton12, edtDateFrom, RzButton13});
}

} // namespace kavlo::ui
