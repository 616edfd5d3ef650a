// placeholder until the chooser lands
namespace kesimo {}
