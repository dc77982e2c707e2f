#pragma once

// What the picture tests share: pictures as encoded bytes (a PNG, a JPEG, an animated GIF),
// a dialog service that answers file dialogs from a script and keeps its own clipboard,
// and a temporary folder for files.
//
//   TScriptedDialogs *Dialogs = Install.Dialogs();
//   Dialogs->OpenAnswers = {"/tmp/x.png"};     // the next "Open File" dialog returns it

#include "KestDialogService.h"

#include <QByteArray>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A width x height picture with a colour per pixel row, encoded as Format ("PNG", "JPEG").
inline QByteArray EncodedPicture(int Width, int Height, const char *Format = "PNG")
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb(40 * X % 256, 60 * Y % 256, 128));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, Format);
    return Bytes;
}

// A 4 x 2 GIF of two frames that loops: Qt reads GIFs but cannot write them.
inline QByteArray AnimatedGif()
{
    static const char Bytes[] =
        "\x47\x49\x46\x38\x39\x61\x04\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff\x21\xff\x0b\x4e\x45\x54\x53"
        "\x43\x41\x50\x45\x32\x2e\x30\x03\x01\x00\x00\x00\x21\xf9\x04\x04\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x04"
        "\x00\x02\x00\x00\x02\x03\x44\x7c\x57\x00\x21\xf9\x04\x04\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x04\x00\x02"
        "\x00\x00\x02\x03\x0c\x7c\x57\x00\x3b";
    return QByteArray(Bytes, sizeof(Bytes) - 1);
}

class TScriptedDialogs : public TKestDialogService
{
public:
    QString GetOpenFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return Answer(Parent, Caption, Filter, OpenAnswers);
    }
    QString GetSaveFileName(QWidget *Parent, const QString &Caption, const QString &Filter) override
    {
        return Answer(Parent, Caption, Filter, SaveAnswers);
    }
    bool HasClipboard() const override { return ClipboardOffered; }
    const QMimeData *GetClipboardData() const override { return Clipboard.get(); }
    void SetClipboardData(std::unique_ptr<QMimeData> Data) override { Clipboard = std::move(Data); }

    QStringList OpenAnswers, SaveAnswers; // taken from the front; empty: cancelled
    QStringList Captions, Filters;
    std::function<void(QWidget *Parent)> WhileOpen; // runs inside each dialog
    bool ClipboardOffered = true;
    std::unique_ptr<QMimeData> Clipboard;

private:
    QString Answer(QWidget *Parent, const QString &Caption, const QString &Filter, QStringList &Answers)
    {
        Captions << Caption;
        Filters << Filter;
        if (WhileOpen)
            WhileOpen(Parent);
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
};

// Installs a scripted service while it lives.
class TScriptedDialogsInstall
{
public:
    TScriptedDialogsInstall() : FDialogs(new TScriptedDialogs), FInstall(std::unique_ptr<TKestDialogService>(FDialogs)) {}
    TScriptedDialogs *Dialogs() const { return FDialogs; }

private:
    TScriptedDialogs *FDialogs; // owned by the installed service
    TKestScopedDialogService FInstall;
};
