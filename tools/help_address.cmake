# The "file://" address of the help page of a bundle whose Resources folder is `resources`, for
# the property list's CompanyUrl: the makers' link of the about dialog opens it. Characters that
# would end or break an address are escaped.
function(quillmark_help_address out resources)
  set(path "${resources}/readme.htm")
  string(REPLACE "%" "%25" path "${path}")
  string(REPLACE " " "%20" path "${path}")
  string(REPLACE "#" "%23" path "${path}")
  string(REPLACE "?" "%3F" path "${path}")
  set(${out} "file://${path}" PARENT_SCOPE)
endfunction()

# Run by the install rules: points the installed property list at the installed help page (the
# build's names the build folder's). Needs QM_INSTALLED_CONTENTS, the Contents folder as the
# program will see it, and QM_STAGED_CONTENTS, where the install writes it now.
if(DEFINED QM_INSTALLED_CONTENTS)
  quillmark_help_address(address "${QM_INSTALLED_CONTENTS}/Resources")
  set(plist "${QM_STAGED_CONTENTS}/Info.plist")
  file(READ "${plist}" text)
  string(REGEX REPLACE "(<key>CompanyUrl</key>[ \t\r\n]*<string>)[^<]*(</string>)" "\\1${address}\\2" text "${text}")
  file(WRITE "${plist}" "${text}")
endif()
