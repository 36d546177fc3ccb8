// The recorder window: its layout, creation, showing, hiding, closing and painting.
#include "recorder/record_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "recorder/level_meter.h"
#include "recorder/recorder_devices.h"
#include "recorder/recording_file.h"
#include "recorder/volume_bar_thread.h"
#include "recorder/window_notify.h"
#include "sound/sound_service.h"

// Builds the recorder dialog and governs its lifetime. The constructor lays out and connects the
// controls, then fills in the start values; showing registers the notification target and starts
// the meter thread, and hiding stops that thread. Closing goes through done(), which runs the
// closing steps once: playback ends and the devices switch off. The destructor repeats the cleanup
// for whatever is still active. Device events arrive through WindowNotifyTarget, which queues them
// onto the window's thread.
TRecordForm2* RecordForm2 = nullptr;

namespace recorder {

// The lambda copies message and param, and the queued call runs WaveNotify later in the form's
// thread, so the posting thread neither waits nor touches a control. With the form as context
// object, Qt drops calls still queued when the form is destroyed.
void WindowNotifyTarget::PostWaveNotify(int message, std::uintptr_t param) {
  TRecordForm2* form = form_;
  QMetaObject::invokeMethod(
      form, [form, message, param] { form->WaveNotify(message, param); }, Qt::QueuedConnection);
}

}  // namespace recorder

namespace {

template <typename Widget>
Widget* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  // The parent owns the new widget and deletes it, so no control is freed by hand; left and top
  // count from that parent's corner, not from the window's.
  auto* widget = new Widget(parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// The design's narrow dialog font fits the peak-hold text into its button; the desktop's
// wider one gets a size at which the longest such text still fits.
void FitFont(QWidget* widget, const QString& longestText) {
  QFont font = widget->font();
  const int room = widget->width() - 8;
  // Shrinks one pixel at a time and stops at 8 even if the text is still too wide. pixelSize() is
  // -1 for a font set in points, so this relies on the constructor choosing a pixel size before
  // BuildLayout runs.
  while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(longestText) > room)
    font.setPixelSize(font.pixelSize() - 1);
  widget->setFont(font);
}

QProgressBar* VolumeBar(QWidget* parent, const char* name, int left) {
  auto* bar = Place<QProgressBar>(parent, name, left, 40, 11, 209);
  bar->setOrientation(Qt::Vertical);
  // Starting at the minimum of 44 makes the bar empty. QProgressBar ignores a setValue outside its
  // range, so a level below 44 has to be raised to 44 before it is set.
  bar->setRange(44, 96);
  bar->setValue(44);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

TRecordForm2::TRecordForm2(const std::string& currentFolder, QWidget* parent)
    : QDialog(parent, Qt::Tool), notifyTarget_(new recorder::WindowNotifyTarget(this)) {
  RecordForm2 = this;
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("RecordForm2");
  setWindowTitle("Recorder");
  setModal(true);
  setFixedSize(435, 281);
  QFont font = this->font();
  font.setPixelSize(12);
  setFont(font);
  // The layout comes first because FormCreate writes into the boxes, the memo and the labels it
  // creates.
  BuildLayout();
  FormCreate(currentFolder);
}

TRecordForm2::~TRecordForm2() {
  // Stops the sound directly instead of through EndPlayback, which would change controls and could
  // open the devices again during destruction.
  if (playing_) sound::Sound().StopAll();
  // The meter thread was given pointers to both bars, so it must end before the child widgets are
  // destroyed. If hideEvent has already stopped it, this returns at once.
  FormHide();
  if (RecState.InputOpen || RecState.OutputOpen) {
    WRcloseWaveIn();
    WRcloseWaveOut();
  }
  recorder::WaveNotifyTarget* mine = notifyTarget_.get();
  // Clears the global only if it still names this window's target, so a newer window's
  // registration survives. The call overwrites its first argument on a mismatch, hence the local
  // copy of the pointer.
  NotifyWindow.compare_exchange_strong(mine, nullptr);
  if (RecordForm2 == this) RecordForm2 = nullptr;
}

void TRecordForm2::BuildLayout() {
  // Lies under the panel, which covers it, as in the design.
  SpeedButton2 = Place<QToolButton>(this, "SpeedButton2", 376, 4, 25, 25);
  SpeedButton2->setText("i");

  Panel1 = Place<QFrame>(this, "Panel1", 0, 0, 435, 33);
  Panel1->setAutoFillBackground(true);
  QPalette silver = Panel1->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  Panel1->setPalette(silver);
  ButtonClose = Place<QPushButton>(Panel1, "ButtonClose", 6, 3, 75, 25);
  ButtonClose->setText("Beenden");
  OpenInputButton = Place<QToolButton>(Panel1, "OpenInputButton", 110, 3, 153, 25);
  OpenInputButton->setText("Einschalten");
  // A checkable button toggles before clicked is emitted, so OpenInputButtonClick reads
  // isChecked() as the state the user wants.
  OpenInputButton->setCheckable(true);
  ComboBox1 = Place<QComboBox>(Panel1, "ComboBox1", 270, 4, 93, 21);
  InfoButton = Place<QToolButton>(Panel1, "InfoButton", 374, 2, 25, 25);
  InfoButton->setText("i");

  WaveInStatusLabel = Place<QLabel>(this, "WaveInStatusLabel", 8, 48, 134, 16);
  WaveOutStatusLabel = Place<QLabel>(this, "WaveOutStatusLabel", 8, 72, 134, 16);
  InDeviceComboBox = Place<QComboBox>(this, "InDeviceComboBox", 144, 40, 225, 21);
  OutDeviceComboBox = Place<QComboBox>(this, "OutDeviceComboBox", 144, 72, 225, 21);
  ErrorMemo1 = Place<QPlainTextEdit>(this, "ErrorMemo1", 8, 96, 177, 97);
  ErrorMemo1->setReadOnly(true);
  ErrorLabel2 = Place<QLabel>(this, "ErrorLabel2", 200, 104, 169, 89);
  ErrorLabel2->setWordWrap(true);
  ErrorLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2 = Place<QLabel>(this, "Label2", 72, 136, 204, 24);
  Label2->setText("Einen Augenblick bitte ..");
  QFont big = Label2->font();
  big.setPixelSize(19);
  Label2->setFont(big);
  Label2->hide();
  RecordButton = Place<QPushButton>(this, "RecordButton", 8, 200, 177, 25);
  RecordButton->setText("&Record");
  PlayButton = Place<QPushButton>(this, "PlayButton", 192, 200, 177, 25);
  PlayButton->setText("&Play");
  ProgressBar1 = Place<QProgressBar>(this, "ProgressBar1", 8, 232, 361, 16);
  ProgressBar1->setRange(0, 60);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  TimeStatusLabel = Place<QLabel>(this, "TimeStatusLabel", 8, 256, 216, 16);
  CharacterButton = Place<QToolButton>(this, "CharacterButton", 226, 256, 97, 18);
  CharacterButton->setText("Average");
  PeakButton = Place<QToolButton>(this, "PeakButton", 336, 256, 97, 18);
  PeakButton->setText("dB");
  FitFont(PeakButton, "-96.0 dB  -96.0 dB");
  LeftVolBar = VolumeBar(this, "LeftVolBar", 379);
  RightVolBar = VolumeBar(this, "RightVolBar", 394);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(250);

  connect(ButtonClose, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(OpenInputButton, &QToolButton::clicked, this, [this] { OpenInputButtonClick(); });
  // activated reports a choice made by the user, not a change made in code, so filling the boxes
  // in FormCreate runs none of the change handlers.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(InfoButton, &QToolButton::clicked, this, [this] { InfoButtonClickClick(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { InfoButtonClickClick(); });
  connect(InDeviceComboBox, &QComboBox::activated, this, [this] { InDeviceComboBoxChange(); });
  connect(OutDeviceComboBox, &QComboBox::activated, this, [this] { OutDeviceComboBoxChange(); });
  connect(RecordButton, &QPushButton::clicked, this, [this] { RecordButtonClick(); });
  connect(PlayButton, &QPushButton::clicked, this, [this] { PlayButtonClick(); });
  connect(CharacterButton, &QToolButton::clicked, this, [this] { CharacterButtonClick(); });
  connect(PeakButton, &QToolButton::clicked, this, [this] { PeakButtonClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
  playTimer_ = new QTimer(this);
  // Looks for the end of playback every 40 ms; PlayButtonClick starts this timer and EndPlayback
  // stops it.
  playTimer_->setInterval(40);
  connect(playTimer_, &QTimer::timeout, this, [this] { PlaybackTick(); });
}

void TRecordForm2::FormCreate(const std::string& currentFolder) {
  folder_ = currentFolder;
  // Play plays the newest take the folder holds until this window records one.
  RecState.FileName = recorder::NewestTakeName(currentFolder);
  RecState.OverwriteFile = true;
  // Stays disabled until SwitchOn has opened both devices.
  RecordButton->setEnabled(false);
  ErrorMemo1->clear();
  ErrorMemo1->appendPlainText("TRecordForm2.FormCreate");
  ErrorLabel2->clear();
  ResetStatus();
  Background.load("Background.bmp");  // a missing picture leaves the area unpainted

  // Entry i holds the name of device i, so a box's index doubles as the device ID the change
  // handlers store. Without devices the box gets one placeholder line and is disabled, so that
  // line cannot be chosen.
  const auto fill = [](QComboBox* box, unsigned count, auto name) {
    if (count == 0) {
      box->addItem("no devices present");
      box->setEnabled(false);
      return;
    }
    for (unsigned i = 0; i < count; ++i) box->addItem(QString::fromStdString(name(int(i))));
    box->setCurrentIndex(0);
  };
  sound::WaveDeviceSystem& devices = sound::WaveDevices();
  // The count is kept in eight bits: without the cap, 256 devices would wrap to 0 and read as none
  // present.
  RecState.NumInDevices = static_cast<std::uint8_t>(std::min(devices.InDeviceCount(), 255u));
  fill(InDeviceComboBox, RecState.NumInDevices, WRinDeviceName);
  if (RecState.NumInDevices > 0) RecState.InDeviceID = 0;
  RecState.NumOutDevices = static_cast<std::uint8_t>(std::min(devices.OutDeviceCount(), 255u));
  fill(OutDeviceComboBox, RecState.NumOutDevices, WRoutDeviceName);
  if (RecState.NumOutDevices > 0) RecState.OutDeviceID = 0;

  ChosenRate = 44100;
  // Each entry must begin with its rate in the first five characters, because RateOf reads no
  // further.
  ComboBox1->addItem(QString::number(44100) + " Hz");
  ComboBox1->addItem("48000 Hz");
  ComboBox1->setCurrentIndex(0);
  ThreadRunning = false;
}

void TRecordForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TRecordForm2::FormShow() {
  NotifyWindow = notifyTarget_.get();
  // A repeated show must not start a second thread and lose the pointer to the first.
  if (ThreadRunning) return;
  VolumeThread = new TVolumeBarThread(LeftVolBar, RightVolBar);
  VolumeThread->start(QThread::LowPriority);
  ThreadRunning = true;
}

void TRecordForm2::hideEvent(QHideEvent* event) {
  FormHide();
  QDialog::hideEvent(event);
}

void TRecordForm2::FormHide() {
  if (!VolumeThread || !ThreadRunning) return;
  // The order matters: a QThread must have finished before it is deleted, so the wait stands
  // between Terminate and delete. Resetting the pointer and the flag afterwards makes a second
  // call harmless and lets FormShow start a new thread.
  VolumeThread->Terminate();
  VolumeThread->WaitFor();
  delete VolumeThread;
  VolumeThread = nullptr;
  ThreadRunning = false;
}

void TRecordForm2::done(int result) {
  if (!closing_) {
    // Set before the closing steps, because FormCloseQuery processes events; a done() arriving
    // meanwhile skips them instead of running them twice.
    closing_ = true;
    FormCloseQuery();
    FormClose();
  }
  QDialog::done(result);
}

void TRecordForm2::FormCloseQuery() {
  // Closing ends a take that plays; nothing switches on again afterwards.
  if (playing_) {
    switchOnAfterPlay_ = false;
    sound::Sound().StopAll();
    EndPlayback();
  }
  Label2->show();
  // Lets the waiting label be painted before SwitchOff occupies this thread; user input is held
  // back so that no click starts something halfway through closing.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  SwitchOff();
  // With the picture released, a later paintEvent returns at its isNull() test.
  Background = QPixmap();
}

void TRecordForm2::FormClose() {
  if (RecordForm2 == this) RecordForm2 = nullptr;
}

void TRecordForm2::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (Background.isNull()) return;
  QPainter painter(this);
  // Starts at y = 33, just under the panel, and is drawn unscaled; whatever exceeds the window is
  // clipped.
  painter.drawPixmap(0, Panel1->height(), Background);
}
