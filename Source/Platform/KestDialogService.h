#pragma once

// The file dialogs and the clipboard that controls reach for, behind one replaceable
// service. By default they are Qt's own: QFileDialog's modal dialogs and the application's
// QClipboard. Tests install a service that answers at once, so nothing blocks.
//
//   TKestScopedDialogService Fake(std::make_unique<TMyService>());
//   DialogService().GetOpenFileName(...)      // the fake answers while Fake lives

#include <QString>

#include <memory>

class QMimeData;
class QWidget;

class TKestDialogService
{
public:
    virtual ~TKestDialogService() = default;

    // The file the user chose; empty when the dialog was cancelled. Filter is a file
    // dialog filter ("Images (*.png *.jpg);;All files (*)").
    virtual QString GetOpenFileName(QWidget *Parent, const QString &Caption, const QString &Filter) = 0;
    virtual QString GetSaveFileName(QWidget *Parent, const QString &Caption, const QString &Filter) = 0;
    // Whether the platform offers a clipboard at all.
    virtual bool HasClipboard() const = 0;
    // The clipboard's content (owned by the clipboard); nullptr when there is none.
    virtual const QMimeData *GetClipboardData() const = 0;
    // Hands Data to the clipboard, which takes it over.
    virtual void SetClipboardData(std::unique_ptr<QMimeData> Data) = 0;
};

// The current service: the installed one, else Qt's dialogs and clipboard.
TKestDialogService &DialogService();

// Installs Service and returns the one it replaces (nullptr while the default is in
// place). nullptr restores the default.
std::unique_ptr<TKestDialogService> SetDialogService(std::unique_ptr<TKestDialogService> Service);

// Installs a service for its lifetime and puts the previous one back on destruction.
class TKestScopedDialogService
{
public:
    explicit TKestScopedDialogService(std::unique_ptr<TKestDialogService> Service);
    ~TKestScopedDialogService();
    TKestScopedDialogService(const TKestScopedDialogService &) = delete;
    TKestScopedDialogService &operator=(const TKestScopedDialogService &) = delete;

private:
    std::unique_ptr<TKestDialogService> FPrevious;
};
