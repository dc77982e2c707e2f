/*
 * Stacks the setting check boxes in the panel that TToolFrame provides and gives access to them by
 * index.
 */
#include "SettingsFrame.h"

#include <QCheckBox>
#include <QFrame>

#include "KestAlignLayout.h"
#include "KestAssert.h"

TSettings::TSettings(QWidget *Parent) : TToolFrame(QStringLiteral("Settings"), QSize(293, 410), Parent)
{
    setObjectName(QStringLiteral("Settings"));
    SetPadding(Panel1(), QMargins(10, 10, 10, 10));
    for (int I = 0; I < CheckBoxCount; ++I) {
        // Captions and object names count from 1 but indexes from 0, so CheckBox(0) returns the
        // box named "CheckBox1".
        auto *Box = new QCheckBox(QStringLiteral("Setting %1").arg(I + 1), Panel1());
        Box->setObjectName(QStringLiteral("CheckBox%1").arg(I + 1));
        Box->resize(Panel1()->width(), Box->sizeHint().height());
        SetAlign(Box, TAlignLayout::Top);
        FCheckBoxes[size_t(I)] = Box;
    }
}

QCheckBox *TSettings::CheckBox(int Index) const
{
    // Valid indexes run from 0 to CheckBoxCount - 1.
    KEST_ASSERT(Index >= 0 && Index < CheckBoxCount);
    return FCheckBoxes[size_t(Index)];
}
