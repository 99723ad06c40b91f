// A merge through the window, timed as a user meets it, in turns with
// `cat inputs > out` followed by fsync of out:
//
//   bench_window_merge [--rounds N] INPUT...
//
// The window's own merge button is clicked, its save dialog answered with a
// fresh name beside the first input, and the time taken from the dialog's
// acceptance to the success message. Before every run the outputs before it
// are removed and the disk synced; the inputs are read through once first.
// Run it on a display (xvfb-run for none); the outputs are removed at the end.

#include "MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double CatMs(const QStringList &inputs, const QString &out)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0)
            _exit(126);
        std::vector<QByteArray> names { QByteArray("cat") };
        for (const QString &in : inputs)
            names.push_back(QFile::encodeName(in));
        std::vector<char *> argv;
        for (QByteArray &n : names)
            argv.push_back(n.data());
        argv.push_back(nullptr);
        execvp("cat", argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        return -1;
    ::close(fd);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Clicks 开始合并, saves as out, and waits for the message; -1 unless it says success.
double WindowMs(MainWindow &window, const QString &out)
{
    QElapsedTimer clock;
    QString message;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->setDirectory(QFileInfo(out).path());
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(QFileInfo(out).fileName());
            clock.start(); // the user presses 保存
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (message.isEmpty()) {
                message = box->text();
                box->setProperty("elapsed", double(clock.nsecsElapsed()) / 1e6);
            }
            const double ms = box->property("elapsed").toDouble();
            box->accept();
            loop.exit(message == u"恭喜，文件合并成功！"_s ? int(ms) : -1);
        }
    });
    poll.start(5);
    QTimer::singleShot(0, &window, [&] { window.findChild<QPushButton *>(u"mergeButton"_s)->click(); });
    const int ms = loop.exec();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int rounds = 3;
    QStringList inputs;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--rounds"_s && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            inputs.append(QFileInfo(args[i]).absoluteFilePath());
    }
    if (inputs.size() < 2) {
        std::fprintf(stderr, "usage: bench_window_merge [--rounds N] INPUT INPUT...\n");
        return 2;
    }
    for (const QString &in : std::as_const(inputs)) {
        QFile f(in);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        if (f.open(QIODevice::ReadOnly))
            while (f.read(buffer.data(), buffer.size()) > 0) { }
    }

    MainWindow window;
    window.show();
    window.appendFiles(inputs);
    const QString folder = QFileInfo(inputs.first()).path();
    QStringList outputs;
    int serial = 0;
    const auto fresh = [&] {
        for (const QString &o : std::as_const(outputs))
            QFile::remove(o);
        outputs.clear();
        ::sync();
        ::usleep(300 * 1000);
        outputs.append(folder + u"/window-bench-%1.txt"_s.arg(++serial));
        return outputs.last();
    };

    std::vector<double> windowMs, catMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        double pair[2] = {};
        for (int side = 0; side < 2; ++side) {
            const bool viaWindow = (side == 0) == (r % 2 == 0);
            const QString out = fresh();
            const double ms = viaWindow ? WindowMs(window, out) : CatMs(inputs, out);
            if (ms < 0) {
                std::fprintf(stderr, "%s run failed\n", viaWindow ? "window" : "cat");
                return 1;
            }
            (viaWindow ? windowMs : catMs).push_back(ms);
            pair[viaWindow ? 0 : 1] = ms;
            std::printf("%s %.0f ms\n", viaWindow ? "window" : "cat + fsync", ms);
            std::fflush(stdout);
        }
        ratios.push_back(pair[0] / pair[1]);
    }
    for (const QString &o : std::as_const(outputs))
        QFile::remove(o);
    std::printf("window %.0f ms, cat + fsync %.0f ms (medians of %d); ratio per pair:", median(windowMs),
                median(catMs), rounds);
    for (double x : ratios)
        std::printf(" %.2f", x);
    std::printf("; median %.2f\n", median(ratios));
    return 0;
}
