// Shows the generator window as it opens (997 Hz, "Sine") and saves a picture of it,
// taken from the X screen by ImageMagick's `import`, for the documentation.
// Run on a display of its own: xvfb-run build/.../generator_window_shot out.png
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "generator/generator_form.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
    return 2;
  }
  const QString picture = QString::fromLocal8Bit(argv[1]);
  TGeneratorForm2 form;
  form.show();
  // Give the X server time to draw the window before the picture is taken.
  QTimer::singleShot(1000, &form, [&] {
    const QRect area = form.geometry();
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(area.width())
                             .arg(area.height())
                             .arg(area.x())
                             .arg(area.y());
    const int rc =
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           QStringLiteral("-crop"), crop, QStringLiteral("+repage"), picture});
    QApplication::exit(rc == 0 ? 0 : 1);
  });
  return QApplication::exec();
}
