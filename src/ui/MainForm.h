#pragma once

#include "ui/DateField.h"

#include <QString>

#include <array>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace kavlo::ui {

class GroupBar;

// Every control of the main window, by the name it has in the layout, in the
// manner of a generated form class. setupUi() builds the window's layout
// state: the texts and flags before start-up changes them.
struct MainForm {
    // Menu "File" and the two navigation actions.
    QMenu* File1 = nullptr;
    QAction* Reports1 = nullptr;
    QAction* CardInfo1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* actCardInfo = nullptr;
    QAction* actReports = nullptr;

    // Regions.
    QFrame* RzPanel2 = nullptr; // logo bar
    QLabel* Image1 = nullptr;
    QWidget* RzStatusBar1 = nullptr;
    QFrame* RzPanel3 = nullptr; // side bar
    GroupBar* RzGroupBar1 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tsCardInfo = nullptr;
    QWidget* tsReport = nullptr;

    // Card Info page.
    QFrame* RzPanel4 = nullptr;
    QFrame* RzPanel5 = nullptr; // port bar
    QLabel* Label8 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QComboBox* ComComboBox = nullptr;
    QPushButton* btnConnect = nullptr;
    QFrame* RzPanel1 = nullptr; // card information
    QLabel* label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblID = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblType = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* edtName = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* edtPhone = nullptr;
    QLabel* Label7 = nullptr;
    QPlainTextEdit* edtAddress = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblLoad = nullptr;
    QFrame* pnlKeypad = nullptr;
    QLineEdit* edtInput = nullptr;
    std::array<QPushButton*, 10> digitButtons{}; // RzButton0 .. RzButton9
    QPushButton* RzButton10 = nullptr;           // sign
    QPushButton* btnCA = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnSave = nullptr;

    // Report page.
    QFrame* RzPanel6 = nullptr;
    QLabel* Label9 = nullptr;
    DateField* edtDateFrom = nullptr;
    QLabel* Label10 = nullptr;
    DateField* edtDateTo = nullptr;
    QPushButton* RzButton12 = nullptr;
    QPushButton* RzButton13 = nullptr;
    QFrame* RzToolbar1 = nullptr;
    QTableView* RzDBGrid1 = nullptr;

    // Builds the whole window inside frmMain: every control above, with its
    // objectName set to its layout name, its parent, geometry, texts, fonts,
    // colours and tab order; the menu; the pictures. Connects nothing but the
    // menu items to their actions.
    void setupUi(QMainWindow* frmMain);

    // Hides the tab of every page, so that the page control shows no tab
    // strip and its page fills it. The active page stays active and shown
    // (QTabWidget::setTabVisible would also hide the page itself and move
    // the active page to the next visible tab).
    void hidePageTabs();

private:
    // Parts of setupUi.
    void setupMenu(QMainWindow* frmMain);
    void setupRegions(QMainWindow* frmMain);
    void setupSideBar();
    void setupCardInfoPage();
    void setupPortBar();
    void setupCardPanel();
    void setupKeypad();
    void setupReportPage();
    void setupTabOrder();
};

} // namespace kavlo::ui
