#pragma once

#include "app/DatabaseCheck.h"
#include "ui/PrintSales.h"
#include "ui/MainForm.h"

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;

namespace kavlo {
class Prompts;
namespace card {
class CardLogic;
class Counter;
} // namespace card
namespace link {
class ReaderLink;
}
namespace store {
class Holders;
}
namespace ui {
class HolderBinding;
class PortBar;
class ReportPage;
} // namespace ui
namespace app {
class BackupRunner;
class SyncRunner;
}
} // namespace kavlo

namespace kavlo::app {

// The program's one window. It builds the controls, wires them to the
// counter (the card logic and its database) and the reader link, and shows
// the display state; the rules themselves live in those plain classes.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    struct Options {
        // Where loader.db is looked for; empty: the executable's directory.
        QString databaseDir;
        // Who answers the modal boxes; null: message boxes.
        Prompts* prompts = nullptr;
        // The database file; wins over databaseDir when set (--db, KAVLO_DB).
        QString databasePath;
        // Today's date for the daily backup; null: the system clock.
        std::function<QDate()> today;
    };

    TfrmMain();
    explicit TfrmMain(const Options& options, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const ui::MainForm& form() const { return ui; }
    card::CardLogic& card();
    link::ReaderLink& link() { return *m_link; }
    card::Counter& counter() { return *m_counter; }
    ui::HolderBinding& holderBoxes() { return *dsCustomers; }
    store::Holders& holders();
    ui::ReportPage& reportPage() { return *m_reportPage; }
    ui::PrintSales& printSales() { return *m_print; }
    // Null after close.
    SyncRunner* sync() { return m_sync.get(); }
    bool keyPreview() const { return m_keyPreview; }
    QString databasePath() const;
    // The status bar's line while no sale can be recorded (lblDatabase).
    QLabel* databaseStatus() const { return m_databaseStatus; }

    // Hands a whole reader message to the card logic; an error shows in the
    // error box and the program goes on.
    void onDataRecv(const QString& Data);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static ui::PrintSales::Page PrintedPage(ui::ReportPage& page);
    // Start-up: tabs hidden, loader.db opened, the no-card state, title,
    // report dates, the Card Info page and key preview.
    void FormCreate(const QString& databasePath);
    // Tells the operator why no sale can be recorded (an error box, and the
    // status bar while it lasts), or that one can again.
    void showDatabaseVerdict(const DatabaseVerdict& verdict);
    void wire();
    // Shows the card logic's display state in the controls.
    void showDisplay();
    // Key preview: digits, minus and Backspace click the keypad's buttons;
    // the physical key decides (ui::KeypadKeyOf).
    void FormKeyDown(const QKeyEvent& key);
    // A digit button: its Tag property is the digit.
    void btnNumberClick(QObject* Sender);
    void actCardInfoExecute(); // shows the Card Info page
    void actReportsExecute();  // shows the Report page
    // Runs a handler; an error it throws goes to the standard error box.
    template <typename Handler>
    void guarded(Handler&& handler);

    // Data members carry an m_ prefix, except the window's components,
    // which keep their layout names (ui, dsCustomers).

    ui::MainForm ui;
    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts* m_prompts;

    link::ReaderLink* m_link = nullptr;
    ui::PortBar* m_portBar = nullptr;
    ui::HolderBinding* dsCustomers = nullptr;
    // Children of the window, made after its widgets: they outlive the
    // widgets' last events when the window goes.
    card::Counter* m_counter = nullptr;
    ui::ReportPage* m_reportPage = nullptr;
    std::unique_ptr<ui::PrintSales> m_print; // "Print" (RzButton13Click)
    bool m_keyPreview = false;
    // What start-up found wrong with the database file; while it refuses
    // sales the keypad stays disabled, and every change of the display
    // looks again whether the file has become usable.
    DatabaseVerdict m_databaseVerdict;
    QLabel* m_databaseStatus = nullptr;
    // A member, so it goes before the counter and its connection do.
    std::unique_ptr<BackupRunner> m_backup;
    // The chain's sync, when configured beside the database.
    std::unique_ptr<SyncRunner> m_sync;
};

} // namespace kavlo::app
