#include "KestDialogService.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class TQtDialogService : public TKestDialogService
{
public:
    QString GetOpenFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return QFileDialog::getOpenFileName(Parent, Caption, QString(), Filter);
    }
    QString GetSaveFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return QFileDialog::getSaveFileName(Parent, Caption, QString(), Filter);
    }
    bool HasClipboard() const override { return QGuiApplication::clipboard() != nullptr; }
    const QMimeData *GetClipboardData() const override
    {
        const QClipboard *Clipboard = QGuiApplication::clipboard();
        return Clipboard ? Clipboard->mimeData() : nullptr;
    }
    void SetClipboardData(std::unique_ptr<QMimeData> Data) override
    {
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
    if (const std::unique_ptr<TKestDialogService> &Installed = InstalledService())
        return *Installed;
    static TQtDialogService Default;
    return Default;
}

std::unique_ptr<TKestDialogService> SetDialogService(std::unique_ptr<TKestDialogService> Service)
{
    return std::exchange(InstalledService(), std::move(Service));
}

TKestScopedDialogService::TKestScopedDialogService(std::unique_ptr<TKestDialogService> Service)
    : FPrevious(SetDialogService(std::move(Service)))
{
}

TKestScopedDialogService::~TKestScopedDialogService()
{
    SetDialogService(std::move(FPrevious));
}
