/*
 * Builds the main window: a fixed-height search page strip above a vertical splitter that holds
 * the task grid and a log page strip. Sizes come from 96-dpi design values times the screen's
 * scale. Attach connects an Application: its task model and icons go to the grid, grid clicks and
 * menu actions go to the download flow, and a page bridge sends window.external calls from both
 * pages to the application's methods; then both pages load. Detach undoes this and has to run
 * before the Application is destroyed; the destructor also calls it. Requests from pages to
 * resize, retitle, close or show a message come back through the other methods.
 */
#include "gui/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include "gui/caption_rule.h"
#include "gui/page_bridge.h"
#include "gui/task_grid.h"
#include "gui/task_menu.h"
#include "gui/task_table_model.h"
#include "gui/web_view.h"
#include "shell/application.h"

namespace leafcast {
namespace {

// The window's design sizes, in pixels at 96 dpi.
constexpr int kClientWidth = 552;
constexpr int kClientHeight = 404;
// Height of each page strip in design pixels: fixed for the search strip and the starting height
// of the log strip.
constexpr int kPanelHeight = 53;
constexpr int kSplitterWidth = 3;

// Wraps a view in a panel with no margins, so the strip's height can be set on the panel.
QWidget* PagePanel(WebView* view, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  return panel;
}

}  // namespace

MainWindow::MainWindow(const QString& profile_path, QWidget* parent) : QWidget(parent) {
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // The scale never goes below 1: at 144 dpi design sizes grow by 1.5, while a lower-dpi screen
  // keeps them at design size.
  if (QScreen* screen = this->screen()) scale_ = std::max(1.0, screen->logicalDotsPerInch() / 96.0);
  // Rounds to the nearest pixel: 53 at scale 1.5 is 79.5, which becomes 80.
  auto px = [this](int design) { return static_cast<int>(design * scale_ + 0.5); };

  // An empty path gives an off-the-record profile; otherwise a named profile keeps its storage,
  // cache and cookies under the path.
  if (profile_path.isEmpty()) {
    profile_ = std::make_unique<QWebEngineProfile>();
  } else {
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("leafcast"));
    profile_->setPersistentStoragePath(profile_path);
    profile_->setCachePath(profile_path + QStringLiteral("/cache"));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  }

  // The views start without a parent and the panel layouts adopt them; the destructor deletes them
  // before profile_ goes.
  search_view_ = new WebView(profile_.get(), WebView::Kind::kMainPage);
  log_view_ = new WebView(profile_.get(), WebView::Kind::kMainPage);
  search_view_->setObjectName(QStringLiteral("WB"));
  log_view_->setObjectName(QStringLiteral("LogWB"));
  panel1_ = PagePanel(search_view_, this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setFixedHeight(px(kPanelHeight));

  grid_ = new TaskGrid(this);
  grid_->setObjectName(QStringLiteral("GD"));
  panel2_ = PagePanel(log_view_, this);
  panel2_->setObjectName(QStringLiteral("Panel2"));

  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("Splitter1"));
  splitter_->setHandleWidth(px(kSplitterWidth));
  // Neither the grid nor the log strip can be collapsed to zero.
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(grid_);
  splitter_->addWidget(panel2_);
  // Extra height goes to the grid, and the log strip keeps its size.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel1_);
  layout->addWidget(splitter_, 1);
  resize(px(kClientWidth), px(kClientHeight));
  // The splitter is not laid out yet at this point, so SetLogPanelHeight works from the design
  // height.
  SetLogPanelHeight(px(kPanelHeight));

  menu_ = new TaskMenu(this);
  connect(grid_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowMenu);
  connect(search_view_, &QWebEngineView::titleChanged, this, &MainWindow::SearchTitleChanged);
  connect(search_view_, &WebView::resizeRequested, this,
          [this](int cx, int cy) { ResizeFromPage(search_view_, cx, cy); });
  connect(log_view_, &WebView::resizeRequested, this,
          [this](int cx, int cy) { ResizeFromPage(log_view_, cx, cy); });
}

MainWindow::~MainWindow() {
  // Runs first, so the bridge and the model are dropped while the views and the profile still
  // exist.
  Detach();
  // Pages go before the profile they were made with.
  delete search_view_;
  delete log_view_;
}

void MainWindow::Attach(Application* app) {
  app_ = app;
  setWindowTitle(QString::fromStdU16String(app->Caption()));

  model_ = new TaskTableModel(app->Tasks(), this);
  grid_->SetTaskModel(model_, scale_);
  QList<QPixmap> icons;
  for (const IconPicture& picture : app->Icons().Pictures()) {
    QPixmap pixmap;
    if (picture.valid) pixmap.load(QString::fromStdString(picture.file.string()));
    icons.push_back(pixmap);
  }
  grid_->SetIcons(icons);

  // Every connection to the application hangs off this object, so deleting it in Detach cuts them
  // all at once.
  attached_ = new QObject(this);
  DownloadFlow& flow = app->Flow();
  // flow is captured by reference and belongs to the application, which is why these connections
  // have to go before the application does.
  connect(grid_, &TaskGrid::cellClicked, attached_,
          [&flow](int column, int row) { flow.CellClick(column, row); });
  connect(grid_, &TaskGrid::cellDoubleClicked, attached_,
          [&flow](int column, int row) { flow.CellDblClick(column, row); });
  connect(menu_->start_mnu, &QAction::triggered, attached_, [&flow] { flow.StartSelected(); });
  connect(menu_->pause_mnu, &QAction::triggered, attached_, [&flow] { flow.PauseSelected(); });
  connect(menu_->del_mnu, &QAction::triggered, attached_, [&flow] { flow.DeleteRows(true); });
  connect(menu_->del_all_mnu, &QAction::triggered, attached_, [&flow] { flow.DeleteRows(false); });
  connect(menu_->select_all_mnu, &QAction::triggered, attached_, [&flow] { flow.SelectAll(); });
  connect(menu_->re_sel_mnu, &QAction::triggered, attached_, [&flow] { flow.InvertSelection(); });
  connect(menu_->open_url_mnu, &QAction::triggered, attached_, [&flow] { flow.OpenSelectedUrl(); });

  bridge_ =
      new PageBridge(profile_.get(), [app](const std::shared_ptr<Page>& caller,
                                           std::u16string_view name, std::vector<PageValue> args) {
        // A name the program does not know becomes an error result and never reaches Invoke.
        const int id = PageMethodId(name);
        if (id < 0) {
          PageMethodResult unknown;
          unknown.error = u"window.external." + Text(name) + u" is not a method of the program";
          return unknown;
        }
        return app->Methods().Invoke(caller, id, std::move(args));
      });
  const QString search_url = QString::fromStdU16String(app->SearchPageUrl());
  const QString log_url = QString::fromStdU16String(app->LogPageUrl());
  // Both views trust only the search page's origin, so a log page served from another origin gets
  // no window.external.
  const QStringList origins = {PageBridge::OriginOf(QUrl(search_url))};
  bridge_->Attach(search_view_, origins);
  bridge_->Attach(log_view_, origins);
  search_view_->Navigate(search_url);
  log_view_->Navigate(log_url);
}

void MainWindow::Detach() {
  // A second call, or a call made before Attach, does nothing.
  if (!app_) return;
  // Pages that call after this get an exception instead of a dead method.
  profile_->removeUrlSchemeHandler(bridge_);
  delete bridge_;
  bridge_ = nullptr;
  delete attached_;
  attached_ = nullptr;
  // The grid lets go of the model before the model is deleted.
  grid_->setModel(nullptr);
  delete model_;
  model_ = nullptr;
  app_ = nullptr;
}

void MainWindow::CloseWindow() {
  // Asked from inside a page call or a script function: close once that
  // call has returned.
  QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::OpenWithShell(const Text& target) {
  const QString text = QString::fromStdU16String(target);
  const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
  QDesktopServices::openUrl(url);
}

std::shared_ptr<Page> MainWindow::SearchPage() { return search_view_->page_interface(); }

void MainWindow::ShowMessage(const Text& text) {
  // Not modal: a click handler must not stop the loop that serves the
  // scripts' speed ticks and log lines.
  auto* box = new QMessageBox(QMessageBox::Information, windowTitle(),
                              QString::fromStdU16String(text), QMessageBox::Ok, this);
  // The box deletes itself once it is closed, so nothing has to keep a pointer to it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The application is told first so it can wind down; the close is accepted either way.
  if (app_) app_->FormClose();
  event->accept();
}

void MainWindow::SearchTitleChanged(const QString& title) {
  // Titles that fail TitleNamesWindow leave both the application's caption and the window title
  // unchanged.
  if (!app_ || !TitleNamesWindow(title)) return;
  app_->SetCaption(title.toStdU16String());
  setWindowTitle(title);
}

void MainWindow::ResizeFromPage(WebView* view, int cx, int cy) {
  // A page asks for sizes, not differences: the window's width and the
  // height of the page's own strip.
  if (cx > 0) resize(cx, height());
  // A zero or negative height changes only the width.
  if (cy <= 0) return;
  // The search strip's height is fixed on its panel, while the log strip's height is set through
  // the splitter.
  if (view == search_view_) {
    panel1_->setFixedHeight(cy);
  } else {
    SetLogPanelHeight(cy);
  }
}

void MainWindow::SetLogPanelHeight(int height) {
  // Before layout the splitter's height is 0, so the scaled design height below the search strip
  // is used instead. At scale 1 that is 404 - 53 = 351, and a 53-pixel log strip leaves 351 - 53 -
  // 3 = 295 for the grid.
  const int total = splitter_->height() > 0
                        ? splitter_->height()
                        : static_cast<int>((kClientHeight - kPanelHeight) * scale_);
  // The grid gets the remaining height, never less than zero.
  splitter_->setSizes({std::max(0, total - height - splitter_->handleWidth()), height});
}

// The position is taken relative to the grid's viewport and mapped to screen coordinates for the
// popup.
void MainWindow::ShowMenu(const QPoint& pos) { menu_->popup(grid_->viewport()->mapToGlobal(pos)); }

}  // namespace leafcast
