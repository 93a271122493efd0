// The trace on the web page: each record, as the JSON line DOODLIX_TRACE files hold, handed to
// the page (which keeps them for whoever reads them: the tests).
#pragma once

#include "ui/layer/trace.h"
#include "ui/hosts/web/web_page.h"

namespace ui::web {

class PageTraceSink final : public TraceSink {
 public:
  void Record(const TraceRecord& record) override { PageTrace(ToJsonLine(record)); }
};

}  // namespace ui::web
