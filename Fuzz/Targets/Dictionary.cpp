// A dictionary file, and the translation of keys through it.

#include "CQelDictionary.h"
#include "Files.h"
#include "FuzzTarget.h"

void Fuzz::TestOneInput(Input input)
{
    static const Testing::ScratchFolder folder;
    const std::filesystem::path file = folder / "dictionary.dat";
    Testing::WriteBytes(file, input);
    if (!CQelDictionary::GetInstance().LoadFile(file.c_str())) return;

    CQelString text = R"("$$$/A=a" and "$$$/B=b")";
    CQelDictionary::TranslateQuotedKeys(text);

    // Its callers hand the translation to printf.
    const CQelString format = QelLocalize("$$$/Format=%d of %s");
    CQelString::Formatted(format.GetText(), 1, "text");
}
