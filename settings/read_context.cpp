// The reading context's error report.
#include "settings/read_context.h"

#include "settings/messages.h"

namespace drav {

void ReadContext::ReportError(const std::u16string& text) { Host.ShowMessage(text, TitlePluginError, MB_ICONERROR_FLAG); }

}  // namespace drav
