// The benchmarks' session for the method libraries of the add-in: Tavrin over
// the framework's templates and those of the libraries measured.
#pragma once

#include "qelbench/session.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"

#include <initializer_list>
#include <vector>

namespace qelbench {

// A method library as the add-in registers it: its templates, then its services.
struct TavrinLibrary {
    void (*templates)(qel::addinbook::TemplateRegistry&);
    void (*services)(qelTavrin3::ServiceTable&);
};

struct TavrinSession : Session<qelTavrin3::Tavrin> {
    explicit TavrinSession(std::initializer_list<TavrinLibrary> libraries)
        : TavrinSession(std::vector<TavrinLibrary>(libraries)) {}

private:
    explicit TavrinSession(const std::vector<TavrinLibrary>& libraries)
        : Session<qelTavrin3::Tavrin>(
              [&](qel::addinbook::TemplateRegistry& registry) {
                  qelTavrin3::RegisterTemplates(registry);
                  for (const TavrinLibrary& l : libraries)
                      l.templates(registry);
              },
              [&] {
                  for (const TavrinLibrary& l : libraries)
                      l.services(qelTavrin3::Services());
              },
              qelTavrin3::VersionText()) {}
};

} // namespace qelbench
