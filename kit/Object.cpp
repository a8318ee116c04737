#include "Object.h"

namespace kit {

bool Object::setOutlet(std::string_view, const std::shared_ptr<Object>&) { return false; }

Action Object::actionNamed(std::string_view) { return {}; }

}
