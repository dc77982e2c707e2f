#pragma once

// Drawing shared by the docking panels.

#include <QImage>
#include <QString>

#include "KestPainter.h"

// The look of a panel without content: R (device pixels) filled with Fill, the logo
// and the message centred in R (clipped to it), a grey frame around R.
void DrawPlaceholder(TKestPainter &Painter, const TRect &R, const QImage &Logo, const QString &Text,
                     TAlphaColor Fill);
