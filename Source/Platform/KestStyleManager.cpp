/*
 * Keeps one shared record of the application's style book and of the books set on single windows,
 * and passes changes to Qt as a palette and a style sheet. Lookups go from the window's book to
 * the active one, then to a default built on demand and cached. Both setters return early when the
 * book is unchanged; otherwise they update the record and Qt before StyleChanged goes out, so that
 * receivers read the new state.
 */
#include "KestStyleManager.h"

#include "KestMessageManager.h"

#include <QApplication>

#include <map>

namespace {

struct TWindowBook
{
    // The connection is kept beside the book so that replacing or removing the book can also drop
    // its destroyed handler.
    TStyleBookPtr Book;
    QMetaObject::Connection Destroyed;
};

struct TStyleState
{
    TStyleBookPtr Active;        // set by SetActiveStyleBook; null = default
    TStyleBookPtr Default;       // built from the application palette
    qint64 DefaultPaletteKey = -1;
    bool SavedApplicationLook = false;
    QPalette ApplicationPalette; // before the first book was applied
    QString ApplicationStyleSheet;
    std::map<const QWidget *, TWindowBook> WindowBooks;
};

TStyleState &State()
{
    static TStyleState S;
    return S;
}

void SendStyleChanged()
{
    TMessageManager::DefaultManager().SendMessage(TMessage{TMessageKind::StyleChanged, {}, {}});
}

} // namespace

TStyleBookPtr ActiveStyleBook()
{
    TStyleState &S = State();
    if (S.Active)
        return S.Active;
    const QPalette Palette = qApp ? QApplication::palette() : QPalette();
    // The default is rebuilt only when the palette's cache key differs from the one it was built
    // for.
    if (!S.Default || S.DefaultPaletteKey != Palette.cacheKey()) {
        S.Default = TStyleBook::CreateDefault(Palette);
        S.DefaultPaletteKey = Palette.cacheKey();
    }
    return S.Default;
}

void SetActiveStyleBook(TStyleBookPtr Book)
{
    TStyleState &S = State();
    if (Book == S.Active)
        return;
    // Saved once, before the first book is applied; saving again later would record a book's look
    // as the application's own.
    if (qApp && !S.SavedApplicationLook) {
        S.ApplicationPalette = QApplication::palette();
        S.ApplicationStyleSheet = qApp->styleSheet();
        S.SavedApplicationLook = true;
    }
    S.Active = std::move(Book);
    if (qApp) {
        QApplication::setPalette(S.Active ? S.Active->Palette : S.ApplicationPalette);
        qApp->setStyleSheet(S.Active ? S.Active->StyleSheet : S.ApplicationStyleSheet);
    }
    SendStyleChanged();
}

void SetStyleBook(QWidget *Window, TStyleBookPtr Book)
{
    if (!Window)
        return;
    QWidget *Top = Window->window();
    auto &Books = State().WindowBooks;
    const auto It = Books.find(Top);
    if (It != Books.end() && It->second.Book == Book)
        return;
    if (It != Books.end()) {
        // Must come before the erase, which discards the only stored handle to this connection.
        QObject::disconnect(It->second.Destroyed);
        Books.erase(It);
    }
    if (Book) {
        // Top serves only as a map key here, so the handler never dereferences the dying widget.
        const auto Destroyed = QObject::connect(Top, &QObject::destroyed, [Top] { State().WindowBooks.erase(Top); });
        Books[Top] = TWindowBook{Book, Destroyed};
        // The style sheet first: changing it repolishes the window, and the style sheet
        // style then puts back the palette the window had before it was polished.
        Top->setStyleSheet(Book->StyleSheet);
        Top->setPalette(Book->Palette);
    } else {
        Top->setStyleSheet(QString());
        Top->setPalette(QPalette()); // an unresolved palette: inherit the application's again
    }
    SendStyleChanged();
}

TStyleBookPtr WindowStyleBook(const QWidget *Widget)
{
    if (!Widget)
        return nullptr;
    const auto &Books = State().WindowBooks;
    const auto It = Books.find(Widget->window());
    return It == Books.end() ? nullptr : It->second.Book;
}

TStyleBookPtr SceneStyle(const QWidget *Scene)
{
    if (!Scene)
        return nullptr;
    if (TStyleBookPtr Book = WindowStyleBook(Scene))
        return Book;
    return ActiveStyleBook();
}
