/*
 * Checks that resources which are absent or cannot be decoded raise an error naming them, and that
 * a valid PNG keeps its pixels. Images are decoded from bytes in memory, so those tests need no
 * resource compiled into the program.
 */
#include "KestResourceLoader.h"

#include <QBuffer>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(ResourceLoaderTest, AMissingResourceIsNamedInTheError)
{
    const QString Name = QStringLiteral("no_such_image_png");
    EXPECT_EQ(ResourcePath(Name), QStringLiteral(":/kest/no_such_image_png"));
    EXPECT_FALSE(ResourceExists(Name));
    // An empty name would leave only the folder prefix, which must not pass for a resource.
    EXPECT_FALSE(ResourceExists(QString()));
    // The two lambdas have different types; wrapping them in std::function lets one list hold
    // both.
    for (const auto &Load : {std::function<void()>([&] { LoadResourceData(Name); }),
                             std::function<void()>([&] { LoadResourceImage(Name); })}) {
        try {
            Load();
            ADD_FAILURE() << "no error for a missing resource";
        } catch (const EResourceError &Error) {
            EXPECT_EQ(Error.Message(), QStringLiteral("Resource \"no_such_image_png\" not found"));
            EXPECT_EQ(Error.ResourceName(), Name);
        }
    }
}

TEST(ResourceLoaderTest, BytesThatAreNoImageAreRefusedNotAnsweredWithABlankImage)
{
    // The third input is just the start of a PNG, its signature and the head of the first chunk.
    // Its length of 16 is given because the zero bytes would otherwise end the string early.
    for (const QByteArray &Bytes : {QByteArray(), QByteArray("not an image at all"),
                                    QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}) {
        try {
            LoadImageFromData(QStringLiteral("grid_filter_png"), Bytes);
            ADD_FAILURE() << "decoded " << Bytes.size() << " garbage bytes";
        } catch (const EResourceError &Error) {
            EXPECT_EQ(Error.Message(), QStringLiteral("Resource \"grid_filter_png\" is not a decodable image"));
        }
    }
}

// Uses an opaque, a half-transparent and a fully transparent pixel, so a lost alpha channel or
// swapped colours would show. For the last check 20 bytes are cut off, which removes the 12-byte
// end chunk and 8 bytes of the chunk before it.
TEST(ResourceLoaderTest, APngDecodesToItsPixels)
{
    QImage Source(3, 2, QImage::Format_ARGB32);
    Source.fill(0x00000000);
    Source.setPixel(0, 0, 0xFFFF0000);
    Source.setPixel(2, 1, 0x800000FF);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Source.save(&Buffer, "PNG"));

    const QImage Image = LoadImageFromData(QStringLiteral("test_png"), Bytes);
    EXPECT_EQ(Image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(Image.size(), QSize(3, 2));
    EXPECT_EQ(Image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Image.pixel(2, 1), 0x800000FFu);
    EXPECT_EQ(Image.pixel(1, 0), 0x00000000u);

    // A PNG cut short must not pass as a partly filled image.
    EXPECT_THROW(LoadImageFromData(QStringLiteral("test_png"), Bytes.left(Bytes.size() - 20)), EResourceError);
}

} // namespace
