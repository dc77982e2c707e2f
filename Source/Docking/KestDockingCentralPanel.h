#pragma once

// The panel at the centre of the site that hosts the application's central widget.
// It never moves and has no title bar; tool panels dock around it. The content
// widget is a child of the panel while set and is fitted to the whole panel.

#include <QPointer>

#include "KestDockingPanel.h"

class TKestDockCentralControl : public TKestDockPanelBase
{
    Q_OBJECT

public:
    explicit TKestDockCentralControl(TKestDockPanelManager *Manager);

    QWidget *GetContent() const { return FContent; }
    void SetContent(QWidget *Content);

    void SetGeometry(const TRectF &Rect) override;
    bool IsEmpty() const override;
    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap) override;

    static QString PlaceholderText() { return QStringLiteral("The central panel is not configured."); }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void FitContent();

    QPointer<QWidget> FContent; // child widget while set
};
