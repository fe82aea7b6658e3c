/*
 * Gives the abstract channel its out-of-line virtual destructor.
 */
#include "net/local_text_channel.h"

namespace lumora {

LocalTextChannel::~LocalTextChannel() = default;

}  // namespace lumora
