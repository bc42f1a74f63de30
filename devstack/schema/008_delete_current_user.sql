-- Deletes the calling user's account: the auth user, and with it every row whose owner
-- references it (on delete cascade), plus the rows owned through a text column. Only the
-- caller, only at aal2 (as every table of user data requires). Runs as its owner because
-- users have no right on auth.users; it takes the identity from the token, never from an
-- argument, so no caller can name another account.
create function public.delete_current_user()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
begin
  if caller is null or coalesce(auth.jwt() ->> 'aal', '') <> 'aal2' then
    raise exception 'Not allowed to delete the account' using errcode = '42501';
  end if;
  delete from public.app_version where user_id = caller::text;
  delete from auth.users where id = caller;
  if not found then
    raise exception 'Account not found' using errcode = 'P0002';
  end if;
end;
$$;

revoke all on function public.delete_current_user() from public, anon;
grant execute on function public.delete_current_user() to authenticated;
