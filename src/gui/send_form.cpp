/*
 * Builds the two-step send dialog and ties it to the shell's SendDialog, which drives it back
 * through the SendDialogView methods. Step 1 collects a path in FilePath and hands it to the
 * dialog object before Init and before each Next click; the dialog object then enables and
 * relabels Next, shows messages, or calls ShowResultPage. ShowResultPage bridges the result page's
 * origin and switches to the browser of step 2, whose resize requests size the dialog and centre
 * it on the work area. Closing blanks the page, sets the yes result and closes the dialog object;
 * destruction also detaches this form as its view.
 */
#include "gui/send_form.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "gui/page_bridge.h"
#include "gui/web_view.h"
#include "shell/send_flow.h"

namespace leafcast {
namespace {

// The client area of step 1, in pixels at 96 dpi.
constexpr int kClientWidth = 416;
constexpr int kClientHeight = 111;
// What the dialog's modal result is set to when it closes ("yes").
constexpr int kModalResultYes = 6;

QString Q(const Text& text) { return QString::fromStdU16String(text); }

// Half-way values go to the even neighbour, as the work-area centring asks.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TSendFrm::TSendFrm(SendFlow& flow, QWebEngineProfile* profile, PageBridge* bridge,
                   QStringList trusted_origins, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialog_(flow.CreateDialog()),
      bridge_(bridge),
      trusted_origins_(std::move(trusted_origins)) {
  // The dialog object reports to this form through SetView until the destructor detaches it.
  dialog_->SetView(this);
  setWindowTitle(QString::fromUtf8(kSendCaption));

  auto* step1 = new QWidget;
  step1->setObjectName(QStringLiteral("step1"));
  Label1 = new QLabel(QString::fromUtf8(kSendLabel), step1);
  Label1->setObjectName(QStringLiteral("Label1"));
  FilePath = new QLineEdit(step1);
  FilePath->setObjectName(QStringLiteral("FilePath"));
  FilePath->setFont(QFont(QStringLiteral("Arial")));
  QPalette palette = FilePath->palette();
  palette.setColor(QPalette::Text, Qt::black);
  // The path field's text is set to black in its own palette, whatever the style's palette says.
  FilePath->setPalette(palette);
  selFileBtn = new QPushButton(QString::fromUtf8(kSelFileCaption), step1);
  selFileBtn->setObjectName(QStringLiteral("selFileBtn"));
  nextBtn = new QPushButton(Q(kSendWaitCaption), step1);
  nextBtn->setObjectName(QStringLiteral("nextBtn"));
  // Next stays disabled with the waiting caption until the dialog object calls NextButtonChanged.
  nextBtn->setEnabled(false);
  // As the default button, Next is pressed by Enter inside the dialog.
  nextBtn->setDefault(true);
  PostSharebtn = new QPushButton(QString::fromUtf8(kCancelCaption), step1);
  PostSharebtn->setObjectName(QStringLiteral("PostSharebtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selFileBtn);
  buttons->addStretch(1);
  buttons->addWidget(nextBtn);
  buttons->addWidget(PostSharebtn);
  auto* step1_layout = new QVBoxLayout(step1);
  step1_layout->addWidget(Label1);
  step1_layout->addWidget(FilePath);
  step1_layout->addLayout(buttons);

  auto* step2 = new QWidget;
  step2->setObjectName(QStringLiteral("step2"));
  SendWB = new WebView(profile, WebView::Kind::kDialogPage, step2);
  SendWB->setObjectName(QStringLiteral("SendWB"));
  SendWB->setAcceptDrops(false);
  SendWB->setMinimumSize(1, 1);
  auto* step2_layout = new QVBoxLayout(step2);
  step2_layout->setContentsMargins(0, 0, 0, 0);
  step2_layout->addWidget(SendWB);

  // Index 0 is step 1 and index 1 the browser; ShowResultPage switches to 1.
  steppage = new QStackedWidget(this);
  steppage->setObjectName(QStringLiteral("steppage"));
  steppage->addWidget(step1);
  steppage->addWidget(step2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(steppage);
  resize(kClientWidth, kClientHeight);

  connect(selFileBtn, &QPushButton::clicked, this, &TSendFrm::selFileBtnClick);
  connect(nextBtn, &QPushButton::clicked, this, &TSendFrm::nextBtnClick);
  connect(PostSharebtn, &QPushButton::clicked, this, &TSendFrm::PostSharebtnClick);
  connect(SendWB, &WebView::resizeRequested, this, &TSendFrm::SendWBResize);
}

TSendFrm::~TSendFrm() {
  // The send goes on without the dialog; nothing of its results reaches here.
  dialog_->SetView(nullptr);
  dialog_->Close();
  delete SendWB;
}

void TSendFrm::init() {
  // The field is copied before Init, so a path filled in by ShowSendDialog reaches the dialog
  // object.
  dialog_->FilePath = FilePath->text().toStdU16String();
  dialog_->Init();
}

QString TSendFrm::QtFilter(const QString& filter) {
  // Parts pair up as description and mask: "txt|*.txt|all|*.*" gives "txt (*.txt);;all (*.*)";
  // semicolons between masks become spaces, e.g. "*.txt;*.log" becomes "*.txt *.log", and an
  // unpaired last part is dropped.
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') + ')';
  return filters.join(QStringLiteral(";;"));
}

QString TSendFrm::SelectSendFile(const QString& initial_dir, const QString& filter) {
  const QString qt_filter = filter.isEmpty() ? QString() : QtFilter(filter);
  // A set file_chooser takes over, so the file dialog is not opened.
  if (file_chooser) return file_chooser(initial_dir, qt_filter);
  return QFileDialog::getOpenFileName(this, QString(), initial_dir, qt_filter);
}

void TSendFrm::selFileBtnClick() {
  const QString file = SelectSendFile(QString(), QString::fromUtf8(kTxtFilter));
  // Cancelling leaves the field as it was; after a choice focus moves to Next.
  if (file.isEmpty()) return;
  FilePath->setText(file);
  nextBtn->setFocus();
}

void TSendFrm::nextBtnClick() {
  // The field is read again on every click, since it may have been edited after Init.
  dialog_->FilePath = FilePath->text().toStdU16String();
  dialog_->NextBtnClick();
}

void TSendFrm::PostSharebtnClick() { close(); }

void TSendFrm::closeEvent(QCloseEvent* event) {
  // Blanks the page, reports yes as the result, then tells the dialog object to close; the event
  // is always accepted.
  BlankPage();
  setResult(kModalResultYes);
  dialog_->Close();
  event->accept();
}

void TSendFrm::BlankPage() { SendWB->ShowBlank(); }

void TSendFrm::SendWBResize(int cx, int cy) {
  // cx x cy is the wanted browser size, and the dialog keeps its current margins around SendWB;
  // e.g. a 400x300 dialog around a 400x280 view asked for 600x500 becomes 600x520.
  resize(cx + (width() - SendWB->width()), cy + (height() - SendWB->height()));
  QScreen* screen = this->screen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  // Centres on the work area with halves rounded to even: a work area 1000 high and a dialog 521
  // high give 239.5, rounded to 240, then offset by the work area's top-left.
  const int top = RoundHalfEven((work.height() - height()) / 2.0);
  const int left = RoundHalfEven((work.width() - width()) / 2.0);
  move(work.left() + left, work.top() + top);
}

void TSendFrm::NextButtonChanged(bool enabled, const Text& caption) {
  nextBtn->setEnabled(enabled);
  nextBtn->setText(Q(caption));
}

void TSendFrm::ShowResultPage(const Text& url) {
  const QString address = Q(url);
  if (bridge_) {
    // The result page's origin is added to a copy, so each result address is bridged while
    // trusted_origins_ stays unchanged.
    QStringList origins = trusted_origins_;
    origins << PageBridge::OriginOf(QUrl(address));
    bridge_->Attach(SendWB, origins);
  }
  // Attaching before Navigate installs the bridge script before the new document is created.
  steppage->setCurrentIndex(1);
  SendWB->Navigate(address);
}

void TSendFrm::ShowMessage(const Text& text) {
  auto* box =
      new QMessageBox(QMessageBox::Information, windowTitle(), Q(text), QMessageBox::Ok, this);
  // open() returns at once instead of running a nested loop, and WA_DeleteOnClose frees the box
  // when it is dismissed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TSendFrm::ShowError(const Text& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), Q(text), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

TSendFrm* ShowSendDialog(SendFlow& flow, QWebEngineProfile* profile, PageBridge* bridge,
                         const QStringList& trusted_origins, const Text& path, bool auto_send,
                         QWidget* parent) {
  auto* form = new TSendFrm(flow, profile, bridge, trusted_origins, parent);
  // WA_DeleteOnClose frees the form on close, so the returned pointer is valid only while the
  // dialog is open.
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (!path.empty()) form->FilePath->setText(Q(path));
  // autosend is set before init, so Init already sees it.
  form->dialog()->autosend = auto_send;
  form->init();
  // Modal through show(), so this returns while the dialog stays open.
  form->setModal(true);
  form->show();
  return form;
}

}  // namespace leafcast
