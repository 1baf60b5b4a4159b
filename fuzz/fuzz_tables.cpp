// Table files (.tbl) and spreadsheet workbooks (.xlsx, a zip of XML).
#include "fuzz/fuzzinput.h"
#include "signstudio/editors/tableimport.h"
#include "signstudio/render/tablefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    (void)TableFile::Read(bytes);
    (void)TableImport::ReadXlsx(bytes);
    return 0;
}
