/*
 * Keeps one process-wide slot for the dialog and clipboard service and falls back to Qt's while
 * the slot is empty. Each request looks the slot up again, so a replacement takes effect at the
 * next call. A scoped object swaps its service in and later swaps the previous one back.
 */
#include "KestDialogService.h"

#include "KestNestedLoop.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The dialog is a child of Parent, which may be freed while it runs (an editor whose row
// goes): it lives on the heap and is watched, never on the stack as QFileDialog's static
// helpers keep theirs.
QString AskFileName(QWidget *Parent, const QString &Caption, const QString &Filter, QFileDialog::AcceptMode Mode)
{
    auto Dialog = std::make_unique<QFileDialog>(Parent, Caption, QString(), Filter);
    Dialog->setAcceptMode(Mode);
    // Opening needs a file that exists; saving must also accept a new name.
    Dialog->setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return ExecFileDialog(std::move(Dialog));
}

class TQtDialogService : public TKestDialogService
{
public:
    QString GetOpenFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return AskFileName(Parent, Caption, Filter, QFileDialog::AcceptOpen);
    }
    QString GetSaveFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return AskFileName(Parent, Caption, Filter, QFileDialog::AcceptSave);
    }
    bool HasClipboard() const override { return QGuiApplication::clipboard() != nullptr; }
    const QMimeData *GetClipboardData() const override
    {
        const QClipboard *Clipboard = QGuiApplication::clipboard();
        return Clipboard ? Clipboard->mimeData() : nullptr;
    }
    void SetClipboardData(std::unique_ptr<QMimeData> Data) override
    {
        // Data is released only once a clipboard is there to own it; otherwise the unique_ptr
        // frees it.
        if (QClipboard *Clipboard = QGuiApplication::clipboard())
            Clipboard->setMimeData(Data.release());
    }
};

std::unique_ptr<TKestDialogService> &InstalledService()
{
    static std::unique_ptr<TKestDialogService> Service;
    return Service;
}

} // namespace

TKestDialogService &DialogService()
{
    // The returned reference is good only while that service stays alive, so fetch it afresh
    // rather than keep it.
    if (const std::unique_ptr<TKestDialogService> &Installed = InstalledService())
        return *Installed;
    static TQtDialogService Default;
    return Default;
}

std::unique_ptr<TKestDialogService> SetDialogService(std::unique_ptr<TKestDialogService> Service)
{
    // The old service is handed to the caller, who destroys it by ignoring the result.
    return std::exchange(InstalledService(), std::move(Service));
}

TKestScopedDialogService::TKestScopedDialogService(std::unique_ptr<TKestDialogService> Service)
    : FPrevious(SetDialogService(std::move(Service)))
{
}

TKestScopedDialogService::~TKestScopedDialogService()
{
    // The ignored result is the scope's own service, which dies here. Nested scopes must end in
    // reverse order, or an outer one would remove the inner one's service.
    SetDialogService(std::move(FPrevious));
}
