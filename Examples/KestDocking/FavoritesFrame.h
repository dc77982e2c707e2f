#pragma once

// TFavorites: the "Favorites" panel's content, 489 x 409: its label and an empty panel.

#include "ToolFrame.h"

class TFavorites : public TToolFrame
{
    Q_OBJECT

public:
    explicit TFavorites(QWidget *Parent = nullptr);
};
