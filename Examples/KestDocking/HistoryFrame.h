#pragma once

// THistory: the "History" panel's content, 390 x 456: its label and an empty panel.

#include "ToolFrame.h"

class THistory : public TToolFrame
{
    Q_OBJECT

public:
    explicit THistory(QWidget *Parent = nullptr);
};
