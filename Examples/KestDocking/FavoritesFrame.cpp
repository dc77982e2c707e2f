/*
 * Fills the "Favorites" panel by passing its title and size to TToolFrame.
 */
#include "FavoritesFrame.h"

TFavorites::TFavorites(QWidget *Parent) : TToolFrame(QStringLiteral("Favorites"), QSize(489, 409), Parent)
{
    setObjectName(QStringLiteral("Favorites"));
}
