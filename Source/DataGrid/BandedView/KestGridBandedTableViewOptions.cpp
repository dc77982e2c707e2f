/*
 * Stores the band settings of a banded view and announces changes. Setters that can affect sizes
 * go through BandLayoutChanged, which asks for a layout and then notifies; the others notify
 * alone. The drop-down row count is also handed to a header that already exists. A registration
 * function makes the class and its text colour known by name.
 */
#include "KestGridBandedTableViewOptions.h"

#include "KestClassRegistry.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableQuickButton.h"

namespace {

// Answers whether the value differed, so that a setter given the present value causes neither a
// layout nor a notification.
template <typename T>
bool ChangeBandSetting(T &Field, const T &Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

} // namespace

TKestGridBandedTableViewOptions::TKestGridBandedTableViewOptions(TKestGridViewBase *View)
    : TKestGridTableViewOptions(View), FBandFont(GetColumnFont())
{
    FBandFont.setBold(true);
}

TKestGridBandedTableViewOptions::~TKestGridBandedTableViewOptions() = default;

void TKestGridBandedTableViewOptions::BandLayoutChanged()
{
    // The layout is requested first, so it is already pending when the change is announced.
    RequestLayout();
    DoChange();
}

void TKestGridBandedTableViewOptions::StoreBandSetting(bool &Field, bool Value)
{
    Field = Value;
    DoChange();
}

void TKestGridBandedTableViewOptions::SetBandsHeader(bool Value)
{
    if (ChangeBandSetting(FBandsHeader, Value))
        BandLayoutChanged();
}

void TKestGridBandedTableViewOptions::SetBandsQuickCustomization(bool Value)
{
    if (ChangeBandSetting(FBandsQuickCustomization, Value))
        BandLayoutChanged();
}

void TKestGridBandedTableViewOptions::SetBandsQuickCustomizationMaxDropDownCount(int Value)
{
    FBandsDropDownCount = Value;
    // Without a banded view or its header the count is just stored.
    if (auto *View = dynamic_cast<TKestGridBandedTableView *>(GetView()))
        if (TKestGridBandedTableHeaderGraphic *Header = View->BandedHeader())
            Header->GetQuickBandButton()->SetDropDownCount(Value);
    DoChange();
}

void TKestGridBandedTableViewOptions::SetBandTextColor(TAlphaColor Value)
{
    // A colour alters no sizes, so no layout is requested.
    if (ChangeBandSetting(FBandBrush.Color, Value))
        DoChange();
}

void TKestGridBandedTableViewOptions::SetBandFont(const QFont &Value)
{
    FBandFont = Value;
    BandLayoutChanged();
}

void TKestGridBandedTableViewOptions::SetBandHeight(int Value)
{
    FBandHeight = Value;
    BandLayoutChanged();
}

void TKestGridBandedTableViewOptions::SetIgnoreRowSpanForCells(bool Value)
{
    FIgnoreRowSpanForCells = Value;
    BandLayoutChanged();
}

void RegisterGridBandedTableViewOptionsClass()
{
    static const bool Registered = [] {
        RegisterGridTableViewOptionsClass();
        using T = TKestGridBandedTableViewOptions;
        // The factory throws because options need a view to construct them.
        RegisterClass<T>(QStringLiteral("TKestGridBandedTableViewOptions"), []() -> std::unique_ptr<T> {
            throw EPropertyError(QStringLiteral("TKestGridBandedTableViewOptions belongs to a view: set View.Options values"));
        })
            .Base<TKestGridTableViewOptions>(QStringLiteral("TKestGridTableViewOptions"))
            .Color(QStringLiteral("BandTextColor"), &T::SetBandTextColor);
        return true;
    }();
    (void)Registered;
}
