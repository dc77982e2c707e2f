/*
 * Reads files embedded under :/kest/ by Qt's resource system, as raw bytes or as decoded images.
 * LoadResourceImage chains LoadResourceData and LoadImageFromData; a failure to open or decode
 * throws EResourceError carrying the resource name.
 */
#include "KestResourceLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

EResourceError::EResourceError(const QString &ResourceName, const QString &Message)
    : std::runtime_error(Message.toStdString()), FResourceName(ResourceName)
{
}

QString ResourcePath(const QString &Name)
{
    return QStringLiteral(":/kest/") + Name;
}

bool ResourceExists(const QString &Name)
{
    return !Name.isEmpty() && QFileInfo(ResourcePath(Name)).isFile();
}

QByteArray LoadResourceData(const QString &Name)
{
    QFile File(ResourcePath(Name));
    // An empty name would point at the :/kest/ directory itself.
    if (Name.isEmpty() || !File.open(QIODevice::ReadOnly))
        throw EResourceError(Name, QStringLiteral("Resource \"%1\" not found").arg(Name));
    return File.readAll();
}

QImage LoadImageFromData(const QString &Name, const QByteArray &Bytes)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    QImageReader Reader(&Buffer);
    QImage Image = Reader.read();
    if (Image.isNull())
        throw EResourceError(Name, QStringLiteral("Resource \"%1\" is not a decodable image").arg(Name));
    // Callers get one pixel format, whatever the file held.
    return Image.convertToFormat(QImage::Format_ARGB32);
}

QImage LoadResourceImage(const QString &Name)
{
    return LoadImageFromData(Name, LoadResourceData(Name));
}
