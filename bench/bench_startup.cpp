// Start-up: from exec() of a process to the end of its window's first paint,
// for the program's window against a bare Qt Widgets window of the same size,
// runs alternating, each from an idle display, in one run of this program;
// plus what the steps on the way cost inside the program's process. For
// comparison, the program's window with an open dialog built beside it, as the
// window did before it made the dialog on first use, and the bare window
// showing one line of Chinese text: the part of the gap that any window with
// Chinese text pays for its fonts.
//
//   bench_startup [--rounds N]        (default 15)
//
// Run it on the display the program is meant for, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" ./bench_startup

#include "AppFonts.h"
#include "AppTranslations.h"
#include "BenchSupport.h"
#include "Handover.h"
#include "JpegImage.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

double monotonicMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Notes when the top-level window has been painted the first time: its paint
// event goes first, and a zero timer queued then runs once the paint and the
// flush to the screen are done.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("%.3f\n", monotonicMs());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

enum class Kind { Bare, BareWithText, Program, WithDialog };

int runChild(Kind kind, int argc, char *argv[])
{
    QElapsedTimer step;
    step.start();
    QApplication app(argc, argv);
    const double appMs = step.nsecsElapsed() / 1e6;
    if (kind == Kind::Bare || kind == Kind::BareWithText) {
        QWidget window;
        window.setFixedSize(600, 397);
        if (kind == Kind::BareWithText) {
            auto *text = new QLabel(u"欢迎使用QoravinTXT合并器"_s, &window);
            text->setGeometry(30, 20, 420, 40);
        }
        FirstPaint watch(&window);
        window.show();
        return app.exec();
    }
    // What main() does with no files given, the one-window check first.
    step.restart();
    HandoverServer handover;
    if (Handover::handOverOrServe(handover, Handover::sessionEndpoint(), {}) == Handover::Launch::HandedOver)
        return 1; // a window of this session is open: nothing to measure
    const double handoverMs = step.nsecsElapsed() / 1e6;
    step.restart();
    installFontFallbacks();
    const double fontsMs = step.nsecsElapsed() / 1e6;
    step.restart();
    installTranslations(&app);
    const double translationsMs = step.nsecsElapsed() / 1e6;
    step.restart();
    MainWindow window;
    std::unique_ptr<QFileDialog> dialog;
    if (kind == Kind::WithDialog)
        dialog = std::make_unique<QFileDialog>(&window);
    const double windowMs = step.nsecsElapsed() / 1e6;
    FirstPaint watch(&window);
    window.appendFiles({});
    window.show();
    step.restart();
    const int status = app.exec();
    const double showMs = step.nsecsElapsed() / 1e6;
    // Costs of single parts, measured apart once the window is up.
    step.restart();
    QFile banner(u":/resources/banner.jpg"_s);
    const QImage image = banner.open(QIODevice::ReadOnly) ? decodeJpeg(banner.readAll()) : QImage();
    const double bannerMs = step.nsecsElapsed() / 1e6;
    std::fprintf(stderr, "%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", appMs, handoverMs, fontsMs, translationsMs, windowMs,
        showMs, image.isNull() ? -1.0 : bannerMs);
    return status;
}

// Milliseconds from starting the process to its first paint; the child's
// steps (program only) into *steps.
double runOnce(const QString &self, const QString &kind, QList<double> *steps)
{
    // A display client started within about 100 ms of another one's exit
    // spends 20 to 40 ms more waiting inside QApplication (measured under
    // Xvfb). Back to back, every run would pay that, the short bare one as
    // much as the others, and the ratio would look better than a real start.
    QThread::msleep(250);
    QProcess child;
    const double start = monotonicMs();
    child.start(self, {u"--child"_s, kind});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const double painted = child.readAllStandardOutput().trimmed().toDouble();
    if (steps) {
        const QList<QByteArray> lines = child.readAllStandardError().trimmed().split('\n');
        for (const QByteArray &v : lines.last().split(' '))
            steps->append(v.toDouble());
    }
    return painted - start;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        const Kind kind = std::strcmp(argv[2], "bare") == 0    ? Kind::Bare
                          : std::strcmp(argv[2], "text") == 0   ? Kind::BareWithText
                          : std::strcmp(argv[2], "dialog") == 0 ? Kind::WithDialog
                                                                 : Kind::Program;
        return runChild(kind, childArgc, argv);
    }
    int rounds = 15;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0)
        rounds = std::max(1, atoi(argv[2]));

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> bare, program, ratios, withDialog, dialogRatios, withText, textRatios, againstText;
    std::vector<std::vector<double>> steps(7);
    runOnce(self, u"bare"_s, nullptr); // warm-up: libraries and fonts into the page cache
    runOnce(self, u"dialog"_s, nullptr);
    for (int r = 0; r < rounds; ++r) {
        const double b = runOnce(self, u"bare"_s, nullptr);
        QList<double> s;
        const double p = runOnce(self, u"app"_s, &s);
        const double d = runOnce(self, u"dialog"_s, nullptr);
        const double t = runOnce(self, u"text"_s, nullptr);
        if (b < 0 || p < 0 || d < 0 || t < 0 || s.size() != qsizetype(steps.size())) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bare.push_back(b);
        program.push_back(p);
        ratios.push_back(p / b);
        withDialog.push_back(d);
        dialogRatios.push_back(d / b);
        withText.push_back(t);
        textRatios.push_back(t / b);
        againstText.push_back(p / t);
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i].push_back(s[qsizetype(i)]);
    }
    std::printf("platform: %s, rounds: %d (alternating, medians)\n",
                qEnvironmentVariable("QT_QPA_PLATFORM", u"default"_s).toUtf8().constData(), rounds);
    std::printf("exec to first paint, bare 600x397 window   %7.1f ms\n", median(bare));
    std::printf("exec to first paint, the program's window  %7.1f ms\n", median(program));
    std::printf("ratio (median of the per-round ratios)     %7.2f\n", median(ratios));
    std::printf("the same with an open dialog built too     %7.1f ms, ratio %.2f\n", median(withDialog),
                median(dialogRatios));
    std::printf("bare window with one line of Chinese text  %7.1f ms, ratio %.2f\n", median(withText),
                median(textRatios));
    std::printf("the program's window against that one      %7.2f (median of the per-round ratios)\n",
                median(againstText));
    std::printf("\nsteps inside the program's process:\n");
    const char *names[] = {"QApplication", "one-window check", "font fallbacks", "Qt translations", "window constructed",
                           "show to first paint", "banner decode (apart)"};
    for (size_t i = 0; i < steps.size(); ++i)
        std::printf("  %-24s %7.2f ms\n", names[i], median(steps[i]));
    return 0;
}
