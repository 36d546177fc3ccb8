// The generator window's controls, their fixed places, and its opening and closing.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "generator/generator_form.h"

// Builds the dialog, fills in its start values and keeps the global pointer in step with its life.
// The constructor creates and places the controls, lets FormCreate set the start values and only
// then connects the signals to the handlers. Showing the window refreshes the file name from
// Frequency. Closing can reach FormClose more than once, through done(), closeEvent() and the
// destructor, so each of them clears the pointer only while it still refers to this window.
TGeneratorForm2* GeneratorForm2 = nullptr;

namespace {

// Hands back the control with its own type, so that creating, naming and placing it fit in one
// expression.
template <typename Control>
Control* Place(Control* control, const char* name, QRect geometry) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(geometry);
  return control;
}

QPushButton* FlatButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = Place(new QPushButton(caption, parent), name, geometry);
  button->setFlat(true);
  button->setAutoDefault(false);  // Return in the combo box must not start a sound
  return button;
}

}  // namespace

TGeneratorForm2::TGeneratorForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GeneratorForm2"));
  setWindowTitle(QStringLiteral("Datei - Generator"));
  setModal(true);
  setFixedSize(420, 266);
  QFont uiFont = QApplication::font();
  uiFont.setPixelSize(12);
  setFont(uiFont);

  PaintBox1 = Place(new QWidget(this), "PaintBox1", {8, 8, 393, 90});
  PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);  // the paint handler fills every pixel
  // PaintBox1 is a plain QWidget without a paint handler of its own; eventFilter catches its paint
  // events and draws the preview.
  PaintBox1->installEventFilter(this);

  FileNameEdit = Place(new QLineEdit(this), "FileNameEdit", {16, 112, 89, 21});
  FileNameEdit->setReadOnly(true);

  Label1 = Place(new QLabel(QStringLiteral("auf Laufwerk C:"), this), "Label1", {104, 115, 0, 0});
  // Placed with size 0 by 0, so without this the label would stay invisible.
  Label1->adjustSize();

  WaveTypeBox = Place(new QComboBox(this), "WaveTypeBox", {248, 112, 145, 21});
  WaveTypeBox->setEditable(true);
  WaveTypeBox->setInsertPolicy(QComboBox::NoInsert);  // typed text never becomes an item
  WaveTypeBox->installEventFilter(this);
  // The line edit exists only once setEditable(true) has run; before that lineEdit() returns null.
  WaveTypeBox->lineEdit()->installEventFilter(this);

  TrackBar1 = Place(new QSlider(Qt::Horizontal, this), "TrackBar1", {8, 136, 393, 33});
  // The range has to come before the value: a new slider ends at 99 and would clamp 1000 to it.
  TrackBar1->setRange(2, 20000);
  TrackBar1->setValue(1000);
  TrackBar1->setTickInterval(1000);
  TrackBar1->setTickPosition(QSlider::TicksBelow);

  PlayButton =
      FlatButton(this, "PlayButton", QStringLiteral("Wiedergabe-Test"), {16, 200, 113, 22});
  SpeichernButton =
      FlatButton(this, "SpeichernButton", QStringLiteral("Speichern"), {232, 200, 73, 22});
  AbbrechenButton =
      FlatButton(this, "AbbrechenButton", QStringLiteral("Abbrechen"), {320, 200, 71, 22});

  // Needs WaveTypeBox to exist, and runs before the connections so that adding the items calls no
  // handler.
  FormCreate();

  // Connected after the start values are set: the bar's 1000 must not replace 997.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(WaveTypeBox, &QComboBox::currentIndexChanged, this, [this] { WaveTypeBoxChange(); });
  // Typing changes the text without always changing the index, so both signals are needed; a
  // choice that fires both costs little, as update() merges repaints.
  connect(WaveTypeBox, &QComboBox::editTextChanged, this, [this] { WaveTypeBoxChange(); });
  connect(PlayButton, &QPushButton::clicked, this, [this] { PlayButtonClick(); });
  connect(SpeichernButton, &QPushButton::clicked, this, [this] { SpeichernButtonClick(); });
  connect(AbbrechenButton, &QPushButton::clicked, this, [this] { AbbrechenButtonClick(); });
}

TGeneratorForm2::~TGeneratorForm2() {
  if (GeneratorForm2 == this) GeneratorForm2 = nullptr;
}

void TGeneratorForm2::FormCreate() {
  Frequency = 997;
  WaveTypeBox->addItems({QStringLiteral("Sine"), QStringLiteral("Sample Peaks")});
  WaveTypeBox->setCurrentIndex(0);
}

void TGeneratorForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TGeneratorForm2::FormShow() {
  ShowFileName();
}

// The close box, close() and Escape all end here through reject(); "Speichern" through
// close() as well.
void TGeneratorForm2::done(int result) {
  // Cleared before the base class hides the window and emits its finished signals, so slots on
  // those already find GeneratorForm2 empty.
  FormClose();
  QDialog::done(result);
}

void TGeneratorForm2::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // A visible dialog has already been through reject() and done() here, and the second call
  // changes nothing; a hidden one is accepted without them and is cleared only by this call.
  if (event->isAccepted()) FormClose();
}

void TGeneratorForm2::FormClose() {
  if (GeneratorForm2 == this) GeneratorForm2 = nullptr;
}
