// Small XML texts that requests of the search and lock services carry, and
// the "_encry" form of a query text.
#pragma once

#include <string>

namespace storesvc {

// querylimitinfo/stripnumber/number = value
std::string buildQueryLimitInfoXml(int number);
// queryextinfo/passbackplan = value
std::string buildQueryExtInfoXml(int passbackplan);
// extinfo/passbackplan = value
std::string buildPassbackPlanXml(int passbackplan);

// text = Base64(text) + "_encry"; unchanged when the encoder has no memory.
void encodeQueryText(std::string& text);

}  // namespace storesvc
