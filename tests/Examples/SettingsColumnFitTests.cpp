// Each grid program opens with its whole settings column in view, Load Layout and Save
// Layout included, as far as the desktop holds the form; a size given to the form before
// it shows stays.

#include "banded_showcase/MainForm.h"
#include "bulkrows_showcase/MainForm.h"
#include "frozencols_showcase/MainForm.h"
#include "rowheight_showcase/MainForm.h"
#include "totals_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

const QScrollArea *SettingsScroll(const TKestGridDemoForm &Form)
{
    return Form.GetSettingsFrame()->findChild<QScrollArea *>(QStringLiteral("SettingsScrollBox"));
}

// Maps the widget's rectangle into the viewport's coordinates and asks that it lie wholly inside,
// so a button cut off at the bottom edge counts as out of view. A missing scroll box or widget
// gives false too.
bool InViewOfTheSettings(const TKestGridDemoForm &Form, const char *Name)
{
    const QScrollArea *Scroll = SettingsScroll(Form);
    const auto *Widget = Form.GetSettingsFrame()->findChild<QWidget *>(QString::fromLatin1(Name));
    if (!Scroll || !Widget)
        return false;
    const QWidget *Viewport = Scroll->viewport();
    return Viewport->rect().contains(QRect(Widget->mapTo(Viewport, QPoint(0, 0)), Widget->size()));
}

template <typename TForm>
void ExpectTheSettingsColumnWhole(const char *Program)
{
    SCOPED_TRACE(Program);
    TForm Form;
    const QSize Designed = Form.GetDesignedClientSize();
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QApplication::processEvents();
    const QRect Desktop = Form.screen()->availableGeometry();
    EXPECT_LE(Form.height(), Desktop.height());
    // With the check above this holds the height between the design and the desktop. A design of
    // 900 on a desktop of 800 must open at exactly 800; on a desktop of 1080 it may take 900 to
    // 1080.
    EXPECT_GE(Form.height(), std::min(Designed.height(), Desktop.height()));
    // A form as tall as the desktop may have had to cut the column short, so only a lower form
    // must show the last buttons without a scroll bar.
    if (Form.height() < Desktop.height()) {
        for (const char *Name : {"AutoWidthCheckBox", "ZoomTrackBar", "LoadLayoutButton", "SaveLayoutButton"})
            EXPECT_TRUE(InViewOfTheSettings(Form, Name)) << Name;
        EXPECT_FALSE(SettingsScroll(Form)->verticalScrollBar()->isVisible());
    }
}

} // namespace

TEST(SettingsColumnFit, EveryGridProgramOpensWithItsSettingsInView)
{
    // Made before the first form and kept until the last one is gone.
    TSampleDatabaseFolder Database;
    ExpectTheSettingsColumnWhole<RowHeightShowcase::TMainForm>("rowheight_showcase");
    ExpectTheSettingsColumnWhole<FrozenColsShowcase::TMainForm>("frozencols_showcase");
    ExpectTheSettingsColumnWhole<BandedShowcase::TMainForm>("banded_showcase");
    ExpectTheSettingsColumnWhole<TotalsShowcase::TMainForm>("totals_showcase");
    ExpectTheSettingsColumnWhole<BulkRowsShowcase::TMainForm>("bulkrows_showcase");
}

TEST(SettingsColumnFit, ASizeGivenBeforeTheFormShowsStays)
{
    TotalsShowcase::TMainForm Form;
    Form.resize(700, 420);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(Form.size(), QSize(700, 420));
    // Save Layout out of view shows that 420 is too low for the column and that the form still did
    // not grow.
    EXPECT_FALSE(InViewOfTheSettings(Form, "SaveLayoutButton"));
}
