#include "app/MainFrm.h"

#include "app/BackupRunner.h"
#include "app/BuildInfo.h"
#include "app/MessageBoxPrompts.h"
#include "app/SyncRunner.h"
#include "card/CardLogic.h"
#include "card/Counter.h"
#include "core/Prompts.h"
#include "link/ReaderLink.h"
#include "ui/HolderBinding.h"
#include "ui/PressedKey.h"
#include "ui/PortBar.h"
#include "ui/PrintSales.h"
#include "ui/ReportPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <exception>

namespace kavlo::app {

TfrmMain::TfrmMain() : TfrmMain(Options{}) {}

TfrmMain::TfrmMain(const Options& options, QWidget* parent)
    : QMainWindow(parent)
{
    if (options.prompts) {
        m_prompts = options.prompts;
    } else {
        m_ownPrompts = std::make_unique<MessageBoxPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    ui.setupUi(this);
    m_databaseStatus = new QLabel(ui.RzStatusBar1);
    m_databaseStatus->setObjectName(QStringLiteral("lblDatabase"));
    // Cut at the window's edge instead of widening it; the whole text is
    // its tool tip.
    m_databaseStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_databaseStatus->hide();
    if (auto* bar = qobject_cast<QStatusBar*>(ui.RzStatusBar1))
        bar->addWidget(m_databaseStatus, 1);

    m_link = new link::ReaderLink(this);
    m_counter = new card::Counter(*m_prompts,
                                  {[this] { return m_link->Connected(); },
                                   [this](const QString& command) { m_link->WriteStr(command); },
                                   [this](int ms) { m_link->hold(ms); }},
                                  this);
    m_portBar = new ui::PortBar(ui.ComComboBox, ui.RzBitBtn1, ui.btnConnect, *m_link, *m_prompts, this);
    m_reportPage = new ui::ReportPage(ui, m_counter->connection(), *m_prompts, this);
    m_print = std::make_unique<ui::PrintSales>(PrintedPage(*m_reportPage), this);
    wire();

    const QString dir = options.databaseDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.databaseDir;
    FormCreate(options.databasePath.isEmpty() ? QDir(dir).filePath(QStringLiteral("loader.db")) : options.databasePath);
    m_backup = std::make_unique<BackupRunner>(m_counter->connection(), options.today, ui.RzStatusBar1);
    if (m_databaseVerdict.backUp)
        m_backup->startUp();
    m_sync = std::make_unique<SyncRunner>(databasePath(), ui.RzStatusBar1);
}

TfrmMain::~TfrmMain() = default;

// What "Print" reads of the Report page: the listed rows, "Report" when
// nothing is listed yet or the fields changed since, the date fields and the
// days listed, and the last row made current.
ui::PrintSales::Page TfrmMain::PrintedPage(ui::ReportPage& page)
{
    return {.listedRows = [&page] { return page.isOpen() ? &page.rows() : nullptr; },
            .listedTotal = [&page] { return page.report().total(); },
            .listRows = [&page] { page.RzButton12Click(); },
            .dateFrom = [&page] { return page.firstDayText(); },
            .dateTo = [&page] { return page.lastDayText(); },
            .listedFrom = [&page] { return page.listedFirstDay(); },
            .listedTo = [&page] { return page.listedLastDay(); },
            .walkedToEnd = [&page] { page.setCurrentRow(int(page.rows().size()) - 1); }};
}

// The file the window opened, or tried to open.
QString TfrmMain::databasePath() const
{
    return m_counter->connection().database();
}

card::CardLogic& TfrmMain::card()
{
    return m_counter->card();
}

store::Holders& TfrmMain::holders()
{
    return m_counter->holders();
}

// The card logic tells the window to show its state whenever it may have
// changed, also when an error ends a handler; here only the error is shown.
template <typename Handler>
void TfrmMain::guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        m_prompts->error(ErrorBoxText(QString::fromUtf8(e.what())));
    }
}

void TfrmMain::wire()
{
    connect(m_link, &link::ReaderLink::messageReceived, this, &TfrmMain::onDataRecv);
    card().setDisplayChangedHook([this] { showDisplay(); });

    dsCustomers = new ui::HolderBinding(holders(), this);
    dsCustomers->bind(ui.edtName, store::HolderField::Name);
    dsCustomers->bind(ui.edtPhone, store::HolderField::Phone);
    dsCustomers->bind(ui.edtAddress, store::HolderField::Address);

    for (QPushButton* digit : ui.digitButtons)
        connect(digit, &QPushButton::clicked, this, [this, digit] { btnNumberClick(digit); });
    connect(ui.RzButton10, &QPushButton::clicked, this, [this] { guarded([&] { card().RzButton10Click(); }); });
    connect(ui.btnCA, &QPushButton::clicked, this, [this] { guarded([&] { card().btnCAClick(); }); });
    connect(ui.btnSave, &QPushButton::clicked, this, [this] { guarded([&] { card().btnSaveClick(); }); });
    connect(ui.btnReset, &QPushButton::clicked, this, [this] { guarded([&] { card().btnResetClick(); }); });
    connect(ui.RzButton13, &QPushButton::clicked, this, [this] { guarded([&] { m_print->RzButton13Click(); }); });
    // The amount box is only written by the program (edtInputEnter).
    ui.edtInput->installEventFilter(this);

    connect(ui.actCardInfo, &QAction::triggered, this, &TfrmMain::actCardInfoExecute);
    connect(ui.actReports, &QAction::triggered, this, &TfrmMain::actReportsExecute);
}

void TfrmMain::FormCreate(const QString& databasePath)
{
    ui.hidePageTabs();
    try {
        m_counter->open(databasePath);
    } catch (const std::exception& e) {
        showDatabaseVerdict(AfterFailedOpen(databasePath, QString::fromUtf8(e.what())));
        return;
    }
    showDatabaseVerdict(AfterOpen(m_counter->connection()));
    setWindowTitle(windowTitle() + QStringLiteral(" v") + GetBuildInfoAsString());
    ui.edtDateFrom->setDate(QDate::currentDate());
    ui.edtDateTo->setDate(QDate::currentDate());
    ui.PageControl->setCurrentWidget(ui.tsCardInfo);
    m_keyPreview = true;
    qApp->installEventFilter(this);
}

void TfrmMain::showDatabaseVerdict(const DatabaseVerdict& verdict)
{
    m_databaseVerdict = verdict;
    m_databaseStatus->setText(verdict.statusLine);
    m_databaseStatus->setToolTip(verdict.box);
    m_databaseStatus->setVisible(verdict.refusesSales());
    if (verdict.refusesSales()) {
        ui.pnlKeypad->setEnabled(false);
        m_prompts->error(verdict.box);
    }
}

void TfrmMain::showDisplay()
{
    const card::DisplayState& d = card().display();
    if (m_databaseVerdict.refusesSales() && m_counter->connection().connected()
        && !AfterOpen(m_counter->connection()).refusesSales()) {
        m_databaseVerdict = {}; // the file was mended or put in place
        m_databaseStatus->hide();
    }
    ui.lblID->setText(d.lblID);
    ui.lblType->setText(d.lblType);
    ui.lblLoad->setText(d.lblLoad);
    ui.edtInput->setText(d.edtInput);
    ui.pnlKeypad->setEnabled(d.pnlKeypad && !m_databaseVerdict.refusesSales());
    ui.btnSave->setEnabled(d.btnSave);
    ui.btnReset->setEnabled(d.btnReset);
    // The holder boxes follow the holder shown at the same moments.
    if (dsCustomers)
        dsCustomers->refresh(d.lblID);
}

void TfrmMain::onDataRecv(const QString& Data)
{
    // What the operator typed goes into the holder it was typed for before
    // the message may move the cursor.
    dsCustomers->handOver();
    guarded([&] { card().onDataRecv(Data); });
}

void TfrmMain::btnNumberClick(QObject* Sender)
{
    const int tag = Sender->property("Tag").toInt();
    guarded([&] { card().btnNumberClick(tag); });
}

void TfrmMain::actCardInfoExecute() { ui.PageControl->setCurrentWidget(ui.tsCardInfo); }

void TfrmMain::actReportsExecute() { ui.PageControl->setCurrentWidget(ui.tsReport); }

void TfrmMain::FormKeyDown(const QKeyEvent& key)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != ui.pnlKeypad && focused->parentWidget() != ui.pnlKeypad))
        return;
    if (!ui.pnlKeypad->isEnabled())
        return;
    const auto pressed = ui::KeypadKeyOf(key);
    if (!pressed)
        return;
    QPushButton* button = nullptr;
    switch (pressed->kind) {
    case ui::KeypadKey::Digit:
        button = ui.pnlKeypad->findChild<QPushButton*>(QStringLiteral("RzButton%1").arg(pressed->digit),
                                                       Qt::FindDirectChildrenOnly);
        break;
    case ui::KeypadKey::Sign: button = ui.RzButton10; break;
    case ui::KeypadKey::Clear: button = ui.btnCA; break;
    }
    if (button)
        button->click();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.edtInput && event->type() == QEvent::FocusIn) {
        ui.digitButtons[1]->setFocus(); // edtInputEnter: the display is never typed into
        return false;
    }
    // Key preview: the window sees a key before the focused control does,
    // and leaves it to that control afterwards.
    if (m_keyPreview && event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()
        && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        FormKeyDown(*static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Whatever the operator typed into the holder's boxes is saved, as when
    // the card is taken away; loads the reader never confirmed and sales not
    // yet recorded are told, never dropped silently.
    dsCustomers->handOver();
    m_counter->close();
    if (m_databaseVerdict.backUp)
        m_backup->atClose();
    m_sync.reset();
    QMainWindow::closeEvent(event);
}

} // namespace kavlo::app
