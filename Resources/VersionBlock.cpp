// Names the module and its version to installers and support tools, which read it without loading the module:
//   readelf -p .version_block Tarquil.so

[[gnu::used, gnu::retain, gnu::section(".version_block")]]
static constexpr char kVersionBlock[] = "ProductName=Tarquil\0"
                                        "FileDescription=QuickTime and Canon Cinema RAW Light importer\0"
                                        "FileVersion=" TARQUIL_VERSION "\0"
                                        "OriginalFilename=Tarquil.so";
