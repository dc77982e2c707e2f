#pragma once

// What a nested event loop (a modal dialog, a context menu) may outlive.
//
// While such a loop runs, anything can happen: the program closes its window, a column
// goes, the rows reload. Code that goes on after the loop returns holds what it still
// needs weakly and checks it first:
//
//   QObjects                 QPointer
//   other objects            a TKestLifetime member, watched through TKestLifetime::TWatch
//   the menu or dialog       ExecMenu / ExecDialog / ExecFileDialog: a window freed with
//                            its parent during its own loop is not freed a second time
//
// Never run a dialog or menu that lives on the stack (Qt's static QFileDialog::get*,
// QMessageBox::question, QInputDialog::get* build one): it is a child of the widget given,
// and a parent freed during the loop would free it too.
//
//   const TKestLifetime::TWatch Alive = FLifetime.Watch();
//   const bool Confirmed = Dialog.Execute();
//   if (!Alive) return;      // the object is gone: touch nothing of it

#include <QPoint>
#include <QString>

#include <memory>

class QAction;
class QDialog;
class QFileDialog;
class QMenu;

class TKestLifetime
{
public:
    class TWatch
    {
    public:
        TWatch() = default;
        explicit operator bool() const { return !FFlag.expired(); }

    private:
        friend class TKestLifetime;
        explicit TWatch(std::weak_ptr<const bool> Flag) : FFlag(std::move(Flag)) {}
        std::weak_ptr<const bool> FFlag;
    };

    TKestLifetime() = default;
    // A copy is another object with a life of its own.
    TKestLifetime(const TKestLifetime &) : TKestLifetime() {}
    TKestLifetime &operator=(const TKestLifetime &) { return *this; }

    TWatch Watch() const { return TWatch(FFlag); }

private:
    std::shared_ptr<const bool> FFlag = std::make_shared<const bool>(true);
};

// Runs Menu at ScreenPos and frees it; the action chosen, null when none was or when the
// menu was freed meanwhile (with its parent).
QAction *ExecMenu(std::unique_ptr<QMenu> Menu, const QPoint &ScreenPos);
// Runs Dialog modally and frees it; its result, QDialog::Rejected when the dialog was
// freed meanwhile (with its parent).
int ExecDialog(std::unique_ptr<QDialog> Dialog);
// Runs a file dialog modally and frees it; the file chosen, empty when it was cancelled or
// freed meanwhile.
QString ExecFileDialog(std::unique_ptr<QFileDialog> Dialog);
