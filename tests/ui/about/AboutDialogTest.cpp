#include "ui/about/AboutDialog.h"
#include "ui/support/UrlCatcher.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zd;

TEST(AboutDialog, ShowsNameVersionAndAWorkingLink)
{
    ui::AboutDialog dialog;
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Zudevadud"));

    QStringList texts;
    QLabel* link = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
        if (label->text().contains(QStringLiteral("href")))
            link = label;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Zudevadud"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " ZD_VERSION))) << texts.join(u'|').toStdString();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral(">%1<").arg(QLatin1String(ui::kHomePage)))) << "the address is shown";

    // Clicking the link hands the address to the desktop.
    test::UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromLatin1(ui::kHomePage)));
}

