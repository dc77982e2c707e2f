#pragma once

// TSettings: the "Settings" panel's content, 293 x 410: three check boxes stacked at the
// top of its panel (padding 10), "Setting 1" to "Setting 3".

#include "ToolFrame.h"

#include <array>

class QCheckBox;

class TSettings : public TToolFrame
{
    Q_OBJECT

public:
    static constexpr int CheckBoxCount = 3;

    explicit TSettings(QWidget *Parent = nullptr);

    QCheckBox *CheckBox(int Index) const;

private:
    std::array<QCheckBox *, CheckBoxCount> FCheckBoxes{}; // children of Panel1
};
