# bash completion for sdfpack
_sdfpack() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -o | --output | --decryptor | --password-file | --picture | --description | --notice-file)
      COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -C | --directory)
      COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --language)
      COMPREPLY=($(compgen -W 'de en' -- "$cur")); return ;;
    --picture-fit)
      COMPREPLY=($(compgen -W 'box none' -- "$cur")); return ;;
    --colors)
      COMPREPLY=($(compgen -W 'initial' -- "$cur") $(compgen -f -- "$cur")); return ;;
    --run | --link-url | --link-caption | --notice | --title | --threads)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-o --output --overwrite -C --directory -h --dereference --decryptor
      --password-file --allow-empty --setup --run --language --picture --picture-fit --title
      --description --link-url --link-caption --notice --notice-file --colors --threads
      -0 -1 -2 -3 -4 -5 -6 -7 -8 -9 --help --version' -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _sdfpack sdfpack
