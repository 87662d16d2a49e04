#include "core/ini/IniFile.h"
#include "core/strings/Language.h"
#include "ui/support/UiWait.h"
#include "ui/log/LogWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zd;

namespace {

struct EnglishAfterwards {
    ~EnglishAfterwards() { core::setActiveLanguage(std::make_shared<core::Language>()); }
};

QStringList linesOf(ui::LogWindow const& window)
{
    return window.text().split(u'\n');
}

}

// Jobs log from their own threads. Every line must arrive once, stamped, after the lines its
// thread logged before it, and only through the window's event loop: nothing is in the window
// until events are processed.
TEST(LogWindow, LinesFromManyThreadsArriveStampedAndInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 100;
    ui::LogWindow window;
    ui::LogWindowSink sink(&window);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < kLinesEach; ++i)
                sink.log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(window.text().isEmpty()) << "a foreign thread wrote into the window";

    ASSERT_TRUE(test::processEventsUntil([&] { return linesOf(window).size() >= kThreads * kLinesEach; }));
    QRegularExpression const shape(QStringLiteral("^\\[(\\d\\d):(\\d\\d):(\\d\\d)\\]    thread (\\d) line (\\d+)$"));
    std::map<int, int> next;
    for (QString const& line : linesOf(window)) {
        auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_LT(match.captured(1).toInt(), 24);
        EXPECT_LT(match.captured(2).toInt(), 60);
        EXPECT_LT(match.captured(3).toInt(), 60);
        int thread = match.captured(4).toInt();
        EXPECT_EQ(match.captured(5).toInt(), next[thread]++) << line.toStdString();
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLinesEach) << "thread " << t;
}

// A job may outlive the window: lines queued before it was deleted, and lines logged after,
// are dropped.
TEST(LogWindow, SinkOfADeletedWindowDropsLines)
{
    auto* window = new ui::LogWindow;
    ui::LogWindowSink sink(window);
    sink.log("queued while the window lives");
    delete window;
    std::thread([&sink] { sink.log("logged after the window is gone"); }).join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Closing, by the window's frame or by its Close button, hides the log and keeps its lines;
// Copy puts the whole text on the clipboard.
TEST(LogWindow, CloseHidesAndCopyTakesEveryLine)
{
    ui::LogWindow window;
    QPointer<ui::LogWindow> alive(&window);
    std::tm stamp {};
    stamp.tm_hour = 1;
    stamp.tm_min = 2;
    stamp.tm_sec = 3;
    window.appendLine(QString::fromStdString(core::formatLogLine("first", stamp)));
    window.appendLine(QStringLiteral("[01:02:04]    second\r\n"));
    EXPECT_EQ(window.text(), QStringLiteral("[01:02:03]    first\n[01:02:04]    second"));

    window.show();
    window.close();
    EXPECT_TRUE(alive);
    EXPECT_TRUE(window.isHidden());

    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(linesOf(window).size(), 2);

    QApplication::clipboard()->clear();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("copy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), window.text());
}

TEST(LogWindow, ErrorLinesAreRedAndShowTheWindow)
{
    ui::LogWindow window;
    ui::LogWindowSink sink(&window);
    sink.log("fine");
    sink.logError("broken");
    ASSERT_TRUE(test::processEventsUntil([&] { return window.text().count('\n') == 1; }));
    EXPECT_TRUE(window.isVisible()) << "an error shows the log";
    auto* text = window.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    QTextBlock first = text->document()->firstBlock();
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 125));
    EXPECT_EQ(first.next().begin().fragment().charFormat().foreground().color(), QColor(125, 0, 0));
    EXPECT_TRUE(first.next().text().endsWith("broken"));
}

TEST(LogWindow, CaptionComesFromTheLanguage)
{
    EnglishAfterwards restore;
    ui::LogWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Log"));
    core::setActiveLanguage(std::make_shared<core::Language>(core::IniFile::parse("[log_dialog]\ntitle=Protokoll\n")));
    window.retranslate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Protokoll"));
    core::setActiveLanguage(std::make_shared<core::Language>());
    window.retranslate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Log"));
}
