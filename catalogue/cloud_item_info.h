// catalogue/cloud_item_info.h: one file of a cloud provider's listing, as
// the providers hand their listings to the item index. Plain value.
#pragma once

#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <string>

namespace te {

struct cloud_item_info {
    std::string account_id;  // the key of the cloud account
    std::string id;          // the provider's id of the item
    prop::set properties;    // at least CloudAccountId, Id, FileName, Created, Size
    image_signature signature;
};

}  // namespace te
