#include "ui/MainForm.h"

#include "ui/Fonts.h"
#include "ui/FormHelpers.h"
#include "ui/GroupBar.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kavlo::ui {

using namespace form;

namespace {

// Measures of the window, in pixels at 96 dpi.
constexpr QSize ClientArea{971, 556}; // below the menu bar, status bar included
constexpr int LogoBarHeight = 121;
constexpr int StatusBarHeight = 19;
constexpr int SideBarWidth = 145;
constexpr int GroupBorder = 8;
constexpr int GroupHeight = 208;
constexpr QRect LogoPlace{307, 25, 356, 71};

} // namespace

void MainForm::setupUi(QMainWindow* frmMain)
{
    if (frmMain->objectName().isEmpty())
        frmMain->setObjectName(QStringLiteral("frmMain"));
    frmMain->setWindowTitle(QStringLiteral("Kavlo"));
    frmMain->setFont(TahomaFont(WindowFontPixels));

    setupMenu(frmMain);
    setupRegions(frmMain);
    setupSideBar();
    setupCardInfoPage();
    setupReportPage();
    setupTabOrder();

    // Size the window so that the area below the menu bar is the layout's
    // client area, and centre it on the screen.
    QMenuBar* menu = frmMain->menuBar();
    const int wrapped = menu->heightForWidth(ClientArea.width());
    const int menuHeight = wrapped > 0 ? wrapped : menu->sizeHint().height();
    frmMain->resize(ClientArea.width(), ClientArea.height() + menuHeight);
    if (const QScreen* screen = frmMain->screen()) {
        const QRect room = screen->availableGeometry();
        frmMain->move(room.center() - QPoint(frmMain->width() / 2, frmMain->height() / 2));
    }
}

void MainForm::setupMenu(QMainWindow* frmMain)
{
    // The two actions, shared by the side bar and the menu, with the side
    // bar's pictures.
    const qreal ratio = qApp->devicePixelRatio();
    actCardInfo = new QAction(QIcon(Picture(CardInfoPicture, ItemPictureSize, ratio)),
                              QStringLiteral("Card Info"), frmMain);
    actCardInfo->setObjectName(QStringLiteral("actCardInfo"));
    actReports = new QAction(QIcon(Picture(ReportsPicture, ItemPictureSize, ratio)),
                             QStringLiteral("Reports"), frmMain);
    actReports->setObjectName(QStringLiteral("actReports"));

    // Menu "File" in the system's menu font. Its items are actions of their
    // own, so that the menu shows no pictures; two of them run the actions.
    QMenuBar* menu = frmMain->menuBar();
    menu->setObjectName(QStringLiteral("MainMenu"));
    menu->setFont(QApplication::font("QMenuBar"));
    File1 = menu->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    Reports1 = File1->addAction(actReports->text());
    Reports1->setObjectName(QStringLiteral("Reports1"));
    CardInfo1 = File1->addAction(actCardInfo->text());
    CardInfo1->setObjectName(QStringLiteral("CardInfo1"));
    Close1 = File1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    QObject::connect(Reports1, &QAction::triggered, actReports, &QAction::trigger);
    QObject::connect(CardInfo1, &QAction::triggered, actCardInfo, &QAction::trigger);
    QObject::connect(Close1, &QAction::triggered, frmMain, &QWidget::close);
}

void MainForm::setupRegions(QMainWindow* frmMain)
{
    // In the order in which they claim space: logo bar on top, status bar at
    // the bottom, side bar at the left, pages in the rest.
    auto* client = new QWidget(frmMain);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    frmMain->setCentralWidget(client);

    RzPanel2 = new QFrame(client);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setFixedHeight(LogoBarHeight);
    paint(RzPanel2, Qt::white);
    rows->addWidget(RzPanel2);
    // The logo keeps its place when the window is resized.
    Image1 = place<QLabel>(RzPanel2, "Image1", LogoPlace);
    Image1->setPixmap(Picture(LogoPicture, LogoPictureSize, qApp->devicePixelRatio()));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    rows->addLayout(columns);
    RzPanel3 = new QFrame(client);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    RzPanel3->setFixedWidth(SideBarWidth);
    paint(RzPanel3, Qt::white);
    columns->addWidget(RzPanel3);

    PageControl = new QTabWidget(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Document mode draws no pane frame: once every tab is hidden the tab
    // strip takes no space and the page fills the control.
    PageControl->setDocumentMode(true);
    PageControl->setFocusPolicy(Qt::NoFocus);
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    columns->addWidget(PageControl);
    // The pages have the system's window colour.
    const QColor windowColour = frmMain->palette().color(QPalette::Base);
    tsCardInfo = new QWidget;
    tsCardInfo->setObjectName(QStringLiteral("tsCardInfo"));
    paint(tsCardInfo, windowColour);
    PageControl->addTab(tsCardInfo, QStringLiteral("Card Info"));
    tsReport = new QWidget;
    tsReport->setObjectName(QStringLiteral("tsReport"));
    paint(tsReport, windowColour);
    PageControl->addTab(tsReport, QStringLiteral("Report"));
    PageControl->setCurrentWidget(tsCardInfo);

    auto* status = new QStatusBar(frmMain);
    status->setObjectName(QStringLiteral("RzStatusBar1"));
    status->setSizeGripEnabled(false);
    status->setFixedHeight(StatusBarHeight);
    frmMain->setStatusBar(status);
    RzStatusBar1 = status;
}

void MainForm::setupSideBar()
{
    auto* fill = new QVBoxLayout(RzPanel3);
    fill->setContentsMargins(0, 0, 0, 0);
    RzGroupBar1 = new GroupBar(RzPanel3);
    RzGroupBar1->setObjectName(QStringLiteral("RzGroupBar1"));
    fill->addWidget(RzGroupBar1);
    // Background in the button-shadow colour (the bar's default), shaded
    // from the button face down to the button shadow.
    const QPalette& pal = RzGroupBar1->palette();
    RzGroupBar1->setGradientColors(pal.color(QPalette::Button), pal.color(QPalette::Dark));
    RzGroupBar1->setGroupBorder(GroupBorder);
    RzGroupBar1->setGroupHeight(GroupHeight);
    RzGroupBar1->setCaption(QStringLiteral("Menu"));
    RzGroupBar1->setCaptionFont(TahomaFont(CaptionFontPixels));
    RzGroupBar1->addItem(actCardInfo);
    RzGroupBar1->addItem(actReports);
}

void MainForm::hidePageTabs()
{
    // From the last tab to the first: hiding a tab that is not the current
    // one changes nothing else, and hiding the current one last leaves no
    // visible tab to move to, so the current page stays as it is.
    QTabBar* tabs = PageControl->tabBar();
    for (int i = tabs->count() - 1; i >= 0; --i)
        tabs->setTabVisible(i, false);
}

} // namespace kavlo::ui
