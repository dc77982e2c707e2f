/*
 * Fills the "History" panel by passing its title and size to TToolFrame.
 */
#include "HistoryFrame.h"

THistory::THistory(QWidget *Parent) : TToolFrame(QStringLiteral("History"), QSize(390, 456), Parent)
{
    setObjectName(QStringLiteral("History"));
}
