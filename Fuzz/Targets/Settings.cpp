// A settings file: loaded, each value read as every type, saved, and loaded again.

#include "CQelStorageXMLFile.h"
#include "CQelXMLFile.h"
#include "FuzzTarget.h"

namespace {

constexpr char kRootName[] = "values";

// Passes over the whole element and makes no object, so that the reader stands behind it and
// loading can go on with the values that follow.
struct SkippingFactory final : IQelXMLObjectFactory {
    IQelXMLObject* CreateObject(CQelXMLFile& children) override
    {
        children.SkipElement();
        return nullptr;
    }
};

void ReadAsEveryType(const CQelValue& value)
{
    value.GetU8(0);
    value.GetInt(0);
    value.GetU32(0);
    value.GetU64(0);
    value.GetBool(false);
    value.GetColor({});
    value.GetPoint({});
    value.GetRect({});
    // The parsed number goes into a new value and out again as text, which runs the formatting as
    // well as the parsing. The time code below does the same.
    CQelValue({}, value.GetDouble(0)).GetText();
    CQelValue({}, value.GetTimeCode({})).GetText();
    std::vector<uint8_t> bytes(value.GetBinarySize());
    value.GetBinary(bytes, 0);
}

// Compares one way only: each loaded value must be among the saved ones with the same text, while
// a saved one may be missing from the loaded.
void RequireSameValues(const CQelStorage& loaded, const CQelStorage& saved)
{
    for (uint32_t i = 0; i < loaded.GetValueCount(); ++i) {
        const CQelValue* original = saved.FindValue(*loaded.GetKeyAt(i));
        Fuzz::Require(original && original->GetText() == loaded.GetValueAt(i)->GetText(),
                      "what was saved loads unchanged");
    }
}

} // namespace

void Fuzz::TestOneInput(Input input)
{
    // Serves as source and target: Save writes into it, and the second storage loads from it.
    CQelString text = AsText(input);
    SkippingFactory factory;
    CQelStorageXMLFile settings(&text, kRootName, true);
    settings.RegisterXMLObjectFactory("object", &factory);
    if (!settings.Load()) return;
    for (uint32_t i = 0; i < settings.GetValueCount(); ++i)
        ReadAsEveryType(*settings.GetValueAt(i));

    for (const bool sorted : {false, true}) {
        // A value that would not load again is left out, and the rest must still come back.
        settings.Save(sorted);
        CQelStorageXMLFile again(&text, kRootName, true);
        Require(again.Load(), "what was saved loads");
        RequireSameValues(again, settings);
    }
}
