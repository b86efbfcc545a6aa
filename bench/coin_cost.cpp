// How the cost of one coin-box check grows with the text, through the real
// window: a text is pasted into the coin box Text2 of a Form1 hosted by our
// runtime, which raises Change, checks the coins and opens the message box;
// a timer answers the box, and the window repaints. The clock covers all of
// that, from the paste to the repainted window. The fare rule alone is timed
// on the same text beside it.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Prints figures and judges nothing.

#include "fare_state.h"
#include "form.h"
#include "korvessa_project.h"
#include "project.h"
#include "text_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QLatin1String>
#include <QMessageBox>
#include <QMessageLogContext>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Presses OK on every message box as soon as it is up, and keeps its text.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::AnswerOpenBox);
        timer_.start(0);
    }

    [[nodiscard]] int Answered() const { return answered_; }
    [[nodiscard]] const QString& LastText() const { return lastText_; }
    void Forget()
    {
        answered_ = 0;
        lastText_.clear();
    }

private:
    void AnswerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        lastText_ = box->text();
        ++answered_;
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer_;
    int answered_ = 0;
    QString lastText_;
};

struct TextKind {
    const char* name;
    std::function<QString(qsizetype)> make;
};

QString Cycled(const char* alphabet, qsizetype size)
{
    const QString letters = QString::fromLatin1(alphabet);
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        text.append(letters[i % letters.size()]);
    return text;
}

const TextKind kKinds[] = {
    {"digits", [](qsizetype size) { return Cycled("1234567890", size); }},
    {"letters", [](qsizetype size) { return Cycled("abcdefghijklmnopqrstuvwxyz", size); }},
    {"blanks, then 2", [](qsizetype size) { return QString(size - 1, u' ') + u'2'; }},
};

struct Size {
    qsizetype chars;
    const char* name;
    int runs;
};

const Size kSizes[] = {
    {1'000, "1 KB", 15},
    {10'000, "10 KB", 9},
    {100'000, "100 KB", 5},
    {1'000'000, "1 MB", 5},
};

// Past this, the larger sizes of the same text are left out: they would take
// minutes, and the growth so far already tells.
constexpr double kLongestRunMs = 5000;

// The offscreen platform says this each time a message box is shown.
void DropSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Figures {
    double throughWindowMs = 0;
    double ruleAloneMs = 0;
    QString message;
    bool oneBox = true;
};

Figures Measure(korvessa::TextBox& coinBox, BoxAnswerer& answerer, const QString& text, int runs)
{
    Figures figures;
    std::vector<double> window;
    std::vector<double> rule;
    for (int run = 0; run < runs; ++run) {
        coinBox.clear();  // a change of its own, with a box of its own: not timed
        QApplication::processEvents();
        answerer.Forget();

        const Clock::time_point start = Clock::now();
        coinBox.insertPlainText(text);  // what a paste does
        QApplication::processEvents();  // the repaint it asked for
        window.push_back(Milliseconds(Clock::now() - start));
        figures.oneBox = figures.oneBox && answerer.Answered() == 1;
        figures.message = answerer.LastText();

        korvessa::FareState state;
        korvessa::InitFareState(state);
        const std::u16string typed = text.toStdU16String();
        const Clock::time_point ruleStart = Clock::now();
        const std::u16string message = korvessa::CheckCoin(state, typed);
        rule.push_back(Milliseconds(Clock::now() - ruleStart));
        figures.oneBox = figures.oneBox && QString::fromStdU16String(message) == figures.message;
    }
    figures.throughWindowMs = Median(window);
    figures.ruleAloneMs = Median(rule);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropSizeHintNotes);
    QApplication application(argc, argv);
    const korvessa::ProjectDescription project = korvessa::KorvessaProject();
    korvessa::PrepareApplication(project);
    const std::unique_ptr<korvessa::Form> form = korvessa::OpenStartUpForm(project);
    auto* coinBox = form->findChild<korvessa::TextBox*>(QStringLiteral("Text2"));
    if (coinBox == nullptr) {
        std::fprintf(stderr, "coin_cost: the window has no coin box Text2\n");
        return 1;
    }
    QApplication::processEvents();
    BoxAnswerer answerer;

    std::printf("Coin box: paste a text into the empty Text2, check it, answer the message box, repaint.\n");
    std::printf("window ms: all of that, through the real window; rule ms: CheckCoin alone on the text.\n");
    std::printf("Medians of the runs; growth: one size's cost over the size before it, a 10x step.\n\n");
    std::printf("%-15s %-7s %5s %12s %8s %12s %8s  %s\n", "text", "size", "runs", "window ms", "growth", "rule ms",
                "growth", "message");
    for (const TextKind& kind : kKinds) {
        Figures previous;
        for (const Size& size : kSizes) {
            if (&size != &kSizes[0] && previous.throughWindowMs > kLongestRunMs) {
                std::printf("%-15s %-7s     - %12s  (left out: the size before took over %.0f s)\n", kind.name,
                            size.name, "-", kLongestRunMs / 1000);
                continue;
            }
            const Figures figures = Measure(*coinBox, answerer, kind.make(size.chars), size.runs);
            char windowGrowth[16] = "";
            char ruleGrowth[16] = "";
            if (&size != &kSizes[0]) {
                std::snprintf(windowGrowth, sizeof windowGrowth, "%.1fx", figures.throughWindowMs / previous.throughWindowMs);
                std::snprintf(ruleGrowth, sizeof ruleGrowth, "%.1fx", figures.ruleAloneMs / previous.ruleAloneMs);
            }
            std::printf("%-15s %-7s %5d %12.2f %8s %12.4f %8s  %s%s\n", kind.name, size.name, size.runs,
                        figures.throughWindowMs, windowGrowth, figures.ruleAloneMs, ruleGrowth,
                        figures.message.toStdString().c_str(), figures.oneBox ? "" : "  (not exactly one box!)");
            std::fflush(stdout);
            previous = figures;
        }
    }
    coinBox->clear();
    QApplication::processEvents();
    return 0;
}
